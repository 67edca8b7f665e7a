// Stands in for a running client program: sleeps for the seconds of its first argument, then ends.
// Tests copy it under the file names they look for.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
