#pragma once

#include <QObject>
#include <QString>

class QAbstractItemModel;

// The command list as a document: the current file FFileName, whether the list was
// edited since it was opened, saved or emptied, and the window caption both make.
class ActionDocument final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionDocument)

public:
    explicit ActionDocument(QString maincaption, QObject *parent = nullptr);

    const QString &FFileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    const QString &maincaption() const { return m_maincaption; }
    // The file's full path and maincaption, "*" in front while there are unsaved edits.
    QString caption() const;

    // Every change of the model's rows marks the document edited. Loaders replace the
    // rows first and call opened(), saved() or closed() after.
    void trackEdits(QAbstractItemModel *model);

    // The list now holds fileName's content (an action file opened, a ".txt" imported);
    // a relative name, such as one from the command line, is kept as a full path.
    void opened(const QString &fileName);
    // The list was written to fileName (kept as a full path).
    void saved(const QString &fileName);
    // Close: no file, and the emptied list has nothing to lose.
    void closed();
    void setModified(bool modified);

signals:
    void captionChanged(const QString &caption);

private:
    void update(const QString &fileName, bool modified);

    QString m_maincaption;
    QString m_fileName;
    bool m_modified = false;
};
