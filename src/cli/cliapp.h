#pragma once

#include "cli/clioptions.h"

#include <QStringList>

#include <cstdio>

// korvand-cli from its arguments to its exit status: 0 success, 1 the board or the link
// failed, 2 a usage or file error.
class CliApp
{
public:
    // Where the results and messages go; a test hands in its own files.
    explicit CliApp(std::FILE *out = stdout, std::FILE *err = stderr)
        : m_out(out)
        , m_err(err)
    {
    }

    int run(const QStringList &arguments);

    // The help text in a language.
    static QString helpText(const QString &language);

private:
    std::FILE *m_out;
    std::FILE *m_err;
};
