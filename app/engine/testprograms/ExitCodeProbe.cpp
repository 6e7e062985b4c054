// A program that a test package installs and runs: it writes its arguments, one a line, to
// "ran.txt" in its working folder and ends with the exit code given as its first argument.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (std::FILE* out = std::fopen("ran.txt", "w")) {
        for (int i = 1; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        std::fclose(out);
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
