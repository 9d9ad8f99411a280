#pragma once
#include <QElapsedTimer>

#include <ctime>
#include <functional>

namespace velmo {

// Runs the two sides of a comparison one after the other, each run in the other order than the run
// before, so neither side always finds the caches as the other left them.
// Wall time (what the user waits for) and the CPU time of this process (the engine runs in it) since
// start(). On a machine shared with other work the CPU time shows the cost without the waits for a core.
class Stopwatch
{
public:
    Stopwatch() { start(); }
    void start()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpuMs() const { return (cpuNow() - m_cpu) * 1e3; }

private:
    static double cpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec / 1e9;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

inline void alternately(int run, const std::function<void()> &one, const std::function<void()> &other)
{
    if (run % 2) {
        one();
        other();
    } else {
        other();
        one();
    }
}

}
