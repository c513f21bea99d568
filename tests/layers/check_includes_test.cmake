# The include check's own table: each row plants one file in a scratch
# tree and says whether the check must fail on it. A check that lets a
# planted upward include or a system condition pass fails this test.
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" layerList "${LAYERS}")
set(rows
    # file ~ its text ~ fail?
    "src/items/planted.cpp~#include <app/messages.h>~yes"
    "src/items/planted.cpp~#include \"../app/messages.h\"~yes"
    "src/catalogue/planted.h~#  include <settings/settings_store.h>~yes"
    "src/catalogue/deeper/planted.h~#include \"../../screens/x.h\"~yes"
    "src/settings/planted.h~#include <../input/x.h>~yes"
    "src/app/planted.cpp~#include \"gtest/gtest.h\"~yes"
    "src/app/planted.cpp~#include \"../settings/settings_store.h\"~no"
    "src/app/planted.cpp~#include <settings/settings_store.h>~no"
    "src/screens/planted.cpp~#include \"./planted.h\"~no"
    "src/app/planted.cpp~#include <vector>~no"
    "src/app/planted.cpp~#include <sys/stat.h>~yes"
    "src/input/planted.cpp~#include <unistd.h>~yes"
    "src/app/planted.cpp~#include <windows.h>~yes"
    "src/app/planted.cpp~#include \"platform/win/win_console_terminal.h\"~yes"
    "src/app/planted.cpp~#include \"platform/terminal/tty_terminal.h\"~yes"
    "src/app/planted.cpp~#include \"platform/host.h\"~no"
    "src/app/planted.cpp~#ifdef _WIN32~yes"
    "src/screens/planted.cpp~#if defined(__APPLE__) ~~ defined(__FreeBSD__)~yes"
    "src/settings/planted.cpp~  #  ifndef __linux__~yes"
    "src/app/planted.cpp~#elif _MSC_VER > 1900~yes"
    "src/app/planted.cpp~#ifdef KX73_WIN32_ONLY_NAME~no"
    "src/app/planted.cpp~// #ifdef _WIN32 in a comment~no"
    "src/platform/planted.cpp~#ifdef _WIN32~no"
    "src/platform/planted.cpp~#include <windows.h>~no"
    "src/platform/planted.cpp~#include <app/messages.h>~yes")
set(scratch ${WORK_DIR}/planted)
set(wrong "")
foreach(row ${rows})
  string(REPLACE "~" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  list(GET fields 2 shouldFail)
  file(REMOVE_RECURSE ${scratch})
  foreach(layer ${layerList})
    file(MAKE_DIRECTORY ${scratch}/src/${layer})
  endforeach()
  file(WRITE ${scratch}/src/app/messages.h "#pragma once\n")
  file(WRITE ${scratch}/src/settings/settings_store.h "#pragma once\n")
  file(WRITE ${scratch}/src/screens/planted.h "#pragma once\n")
  file(WRITE ${scratch}/src/platform/host.h "#pragma once\n")
  file(WRITE ${scratch}/${file} "// planted\n${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${scratch} -DLAYERS=${LAYERS} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(shouldFail STREQUAL "yes" AND status EQUAL 0)
    list(APPEND wrong "passed, but must fail: ${file}: ${text}")
  elseif(shouldFail STREQUAL "yes" AND NOT out MATCHES "${file}")
    list(APPEND wrong "failed without naming ${file}: ${out}")
  elseif(shouldFail STREQUAL "no" AND NOT status EQUAL 0)
    list(APPEND wrong "failed, but must pass: ${file}: ${text}\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${scratch})
if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
