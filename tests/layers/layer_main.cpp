// A program that holds one layer's library whole; it links only when that
// layer needs nothing from the layers above it.
int main() { return 0; }
