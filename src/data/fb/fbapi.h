#pragma once

// Shared pieces of Firebird's OO API for the classes of src/data/fb; not meant for other folders.

#include "data/fb/error.h"

#include <firebird/Interface.h>

#include <memory>
#include <utility>

namespace velmo::fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();

// Status argument of the API calls: any error the call reports is thrown as velmo::fb::Error.
class Status : public Firebird::BaseStatusWrapper<Status>
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    static void checkException(Status *status);
};

Error errorFromStatus(Firebird::IStatus *status);

// Owns one reference of a reference-counted Firebird interface.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T *pointer) : m_pointer(pointer) {}
    ~Ref() { reset(); }
    Ref(Ref &&other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    Ref &operator=(Ref &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    T *get() const { return m_pointer; }
    T *operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // Gives up the reference without releasing it (after a call that released it already).
    T *take() { return std::exchange(m_pointer, nullptr); }

    void reset(T *pointer = nullptr)
    {
        if (m_pointer)
            m_pointer->release();
        m_pointer = pointer;
    }

private:
    T *m_pointer = nullptr;
};

// Parameter buffers (DPB, TPB) built with IXpbBuilder.
struct XpbDisposer
{
    void operator()(Firebird::IXpbBuilder *builder) const { builder->dispose(); }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDisposer>;

Xpb newXpb(unsigned kind);

}
