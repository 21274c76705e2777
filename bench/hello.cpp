// The floor of a command's start-up: a bare C++ program, built with the project's flags.
#include <iostream>

int main() {
    std::cout << "hello\n";
    return 0;
}
