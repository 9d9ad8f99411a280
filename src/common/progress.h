#pragma once
#include <QString>

namespace velmo {

// How long work reports its progress: a window in the program, nothing in tests.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void step(int by = 1) = 0;
};

class NoProgress : public Progress
{
public:
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void step(int) override {}
};

}
