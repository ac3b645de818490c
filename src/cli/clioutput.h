#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

// Where the tool's results go: standard output, one line each, in text or as one
// JSON object per result; messages on standard error; progress on standard error
// only while it is a terminal.
class CliOutput
{
public:
    CliOutput(bool json, bool quiet, std::FILE *out = stdout, std::FILE *err = stderr);

    bool json() const { return m_json; }
    bool quiet() const { return m_quiet; }

    // A result: its JSON object, or its text line (nothing when empty).
    void result(const QJsonObject &object, const QString &text);
    // A line of data as it stands, an empty one included (text mode only).
    void plain(const QString &text);
    // A result that only says that something went well: --quiet leaves it out.
    void done(const QJsonObject &object, const QString &text);
    // A one-line message naming what failed, with the exit status it ends with.
    void failure(const QString &message, int status);
    // A note on standard error that is no failure (a hint, a warning).
    void note(const QString &message);

    // "label 42%" rewritten in place; only on a terminal and without --quiet.
    void progress(const QString &label, int percent);
    // A passing state in the same place, e.g. the rate being tried.
    void status(const QString &text);
    void endProgress();

private:
    void line(std::FILE *to, const QString &text);

    bool m_json;
    bool m_quiet;
    std::FILE *m_out;
    std::FILE *m_err;
    bool m_progressShown = false;
    bool m_terminal = false;
    int m_lastPercent = -1;
};
