#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BoardSettingsController;
class MessageLayer;
class TsvFormMPU6050;
class TsvFormNrf24;
class TsvFormOptions;
class TsvFormPs2;

// Opens the four board-settings dialogs over the window and keeps them in step with the
// controller: what a dialog is given to show, where its input goes, and which replies
// it shows while it is open. It also tells the controller which dialogs are open.
class BoardSettingsDialogs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardSettingsDialogs)

public:
    BoardSettingsDialogs(MessageLayer *layer, BoardSettingsController &controller, QString language,
                         QObject *parent = nullptr);

    // The language of the dialogs opened from now on.
    void setLanguage(const QString &language) { m_language = language; }

    // Each opens its dialog unless it is open already; returns it, or null then.
    TsvFormOptions *ShowOptionsFrame();
    TsvFormPs2 *ShowPs2Frame();
    TsvFormMPU6050 *ShowMPU6050Frame();
    TsvFormNrf24 *ShowNrf24Frame();

private:
    QPointer<MessageLayer> m_layer;
    BoardSettingsController &m_controller;
    QString m_language;
};
