/*
 * Writes results to one stream and messages and progress to another. Progress rewrites a single
 * unfinished row, so whatever prints a lasting line first calls endProgress() to close that row.
 * m_progressShown records whether such a row is open.
 */
#include "clioutput.h"

#include <QJsonDocument>

#include <unistd.h>

// The error stream is the one tested, since progress goes there: it still shows when the results
// are piped into another program.
CliOutput::CliOutput(bool json, bool quiet, std::FILE *out, std::FILE *err)
    : m_json(json)
    , m_quiet(quiet)
    , m_out(out)
    , m_err(err)
    , m_terminal(::isatty(::fileno(err)) == 1)
{
}

// Flushed line by line, so a reader on a pipe gets each result as it happens.
void CliOutput::line(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void CliOutput::result(const QJsonObject &object, const QString &text)
{
    endProgress();
    if (m_json)
        line(m_out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    else if (!text.isEmpty())
        line(m_out, text);
}

void CliOutput::plain(const QString &text)
{
    endProgress();
    line(m_out, text);
}

void CliOutput::done(const QJsonObject &object, const QString &text)
{
    if (!m_quiet)
        result(object, text);
}

void CliOutput::failure(const QString &message, int status)
{
    // With --json the failure goes to both streams, so a program reading only the results still
    // receives an object with the message and status.
    endProgress();
    line(m_err, QStringLiteral("korvand-cli: ") + message);
    if (m_json)
        line(m_out, QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), message},
                                                                {QStringLiteral("status"), status}})
                                          .toJson(QJsonDocument::Compact)));
}

void CliOutput::note(const QString &message)
{
    if (m_quiet)
        return;
    endProgress();
    line(m_err, QStringLiteral("korvand-cli: ") + message);
}

void CliOutput::progress(const QString &label, int percent)
{
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    status(QStringLiteral("%1 %2%").arg(label).arg(percent));
}

void CliOutput::status(const QString &text)
{
    if (!m_terminal || m_quiet)
        return;
    m_progressShown = true;
    // Back to the line's start, the text, and the rest of the line cleared.
    const QByteArray bytes = '\r' + text.toUtf8() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_err);
    std::fflush(m_err);
}

void CliOutput::endProgress()
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    // -1 equals no real percentage, so the next transfer draws its first value even if it repeats
    // the last one shown.
    m_lastPercent = -1;
    std::fputs("\n", m_err);
    std::fflush(m_err);
}
