#pragma once

#include "ui/dialogframe.h"

#include <QStringList>

#include <array>

class QLineEdit;
class QPushButton;

// The NRF24 remote key map: twelve command boxes in four rows of three. "OK" hands the
// texts on and closes once they were stored; the close cross stores nothing.
class TsvFormNrf24 final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormNrf24)
    friend class DialogFrame;

public:
    static TsvFormNrf24 *Nrf24Frame() { return current<TsvFormNrf24>(); }

    void SetLanguage();
    // The language pass of a dialog that is open while the window changes language.
    void setLanguage(const QString &language)
    {
        m_language = language;
        SetLanguage();
    }
    void Button8Click();
    // The answers to okRequested.
    void acceptClose();
    void refuse(int box);

    // Box i is nrfkey(i + 1).
    QLineEdit *box(int i) const { return m_boxes.at(std::size_t(i)); }
    QStringList texts() const;
    QPushButton *okButton() const { return Button8; }

signals:
    void okRequested(const QStringList &texts);

private:
    TsvFormNrf24(MessageLayer *layer, const QString &language, const QStringList &commands);
    void dialogsResized() override;

    QString m_language;
    QPushButton *Button8 = nullptr;
    std::array<QLineEdit *, 12> m_boxes{};
};
