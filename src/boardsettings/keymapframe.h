#pragma once

#include "ui/dialogframe.h"

#include <QStringList>

#include <array>

class QLineEdit;
class QPushButton;

// What the PS2 and NRF24 key-map dialogs share: twelve command boxes, one per key, and
// an "OK" that hands their texts on and closes once they were stored; the close cross
// stores nothing. The dialogs differ only in where the boxes stand.
class KeyMapFrame : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyMapFrame)

public:
    static constexpr int kKeys = 12;

    void SetLanguage();
    // The language pass of a dialog that is open while the window changes language.
    void setLanguage(const QString &language);
    // The answers to okRequested.
    void acceptClose();
    void refuse(int box);

    // Box i holds the command of key i + 1.
    QLineEdit *box(int i) const { return m_boxes.at(std::size_t(i)); }
    QStringList texts() const;
    QPushButton *okButton() const { return m_ok; }

signals:
    void okRequested(const QStringList &texts);

protected:
    struct Parts
    {
        QString className;    // the text table's class, e.g. "TsvFormPs2"
        QStringList boxNames; // the twelve boxes' names, in key order
        QString okName;       // the "OK" button's name
        const char *boxStyle; // the boxes' style sheet
    };
    KeyMapFrame(MessageLayer *layer, const Look &look, Parts parts, const QString &language,
                const QStringList &commands);

    // "OK": the texts go to okRequested unless the frame is closing already.
    void okClick();
    // Puts "OK" in the panel's bottom right corner, margin from its edges.
    void placeOkButton(int margin);

    std::array<QLineEdit *, kKeys> m_boxes{};

private:
    QString m_className;
    QString m_language;
    QPushButton *m_ok = nullptr;
};
