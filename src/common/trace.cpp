/*
 * Keeps one process-wide trace log that buffers timestamped lines and appends them to the chosen
 * file once more than one line is waiting.
 */
#include "common/trace.h"
#include "common/fileutils.h"

namespace velmo {

TraceLog &TraceLog::instance()
{
    static TraceLog log;
    return log;
}

void TraceLog::setFile(const QString &path)
{
    m_file = path;
}

void TraceLog::add(const QString &text)
{
    m_buffer << m_clock().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(": ") + text;
    if (m_buffer.size() > 1)
        flush();
}

void TraceLog::flush()
{
    if (m_buffer.isEmpty())
        return;
    // With no file set, flushing drops the buffered lines without writing them.
    if (!m_file.isEmpty())
        appendToFile(m_file, m_buffer.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    m_buffer.clear();
}

void traceSessionStart()
{
    trace(QString());
    trace(QString(50, QLatin1Char('-')));
    trace(QStringLiteral("Starting new session..."));
    trace(QString());
}

}
