#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmo {

// The program's trace log: lines "dd.MM.yyyy hh:mm:ss: text" appended to one file across runs.
// Entries are buffered; as soon as the buffer holds more than one line everything buffered is
// written out. A failing write is ignored: tracing must never stop the program.
class TraceLog
{
public:
    static TraceLog &instance();

    void setFile(const QString &path);
    QString file() const { return m_file; }

    void add(const QString &text);
    void flush();

    // Tests fix the clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    int bufferedLines() const { return m_buffer.size(); }

private:
    QString m_file;
    QStringList m_buffer;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

inline void trace(const QString &text) { TraceLog::instance().add(text); }
inline void traceFlush() { TraceLog::instance().flush(); }

// The four lines that open every run's part of the log.
void traceSessionStart();

}
