#pragma once
#include <QString>

#include <stdexcept>

namespace velmo {

// How long work reports its progress: a window in the program, nothing in tests.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void step(int by = 1) = 0;
    // Whether the work should stop at its next safe point (the program was asked to end). Work that can
    // stop undoes what it began and throws WorkStopped there.
    virtual bool stopRequested() const { return false; }
};

// Work that stopped because it was asked to; nothing of it was kept.
class WorkStopped : public std::runtime_error
{
public:
    WorkStopped() : std::runtime_error("Abgebrochen: das Programm wird beendet.") {}
};

class NoProgress : public Progress
{
public:
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void step(int) override {}
};

}
