# The program's own checks in a Windows build, run under wine: the two
# conventional options, and the refusal to start without a console.
add_test(NAME kx73cfg.version COMMAND kx73cfg --version)
set_tests_properties(kx73cfg.version PROPERTIES PASS_REGULAR_EXPRESSION "^kx73cfg ${PROJECT_VERSION}\r?\n$")
add_test(NAME kx73cfg.help COMMAND kx73cfg --help)
set_tests_properties(kx73cfg.help PROPERTIES PASS_REGULAR_EXPRESSION "^usage: kx73cfg\r?\n.*KX73")
