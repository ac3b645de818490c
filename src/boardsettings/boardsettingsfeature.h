#pragma once

#include "ui/feature.h"

#include <QObject>

#include <memory>

class BoardSettingsController;
class BoardSettingsDialogs;
class FeatureHost;
struct BoardIdentity;

// The Tool menu's board settings: the options, PS2, fall-sensor and NRF24 dialogs, the
// settings read and their replies, wired to the window. The fall-sensor and NRF24
// entries appear once the board names a model that has the device.
class BoardSettingsFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardSettingsFeature)

public:
    explicit BoardSettingsFeature(FeatureHost &host, QObject *parent = nullptr);
    ~BoardSettingsFeature() override;

    BoardSettingsController &controller() { return *m_controller; }
    // Made at the first use: the window's message layer comes after its features.
    BoardSettingsDialogs &dialogs();

    void SetLanguage(const LanguagePass &pass) override;

    void MenusettingClick();
    void Menups2Click();
    void Menumpu6050Click();
    void Menunrf24l01Click();

private:
    void identityReplied(const BoardIdentity &identity);

    FeatureHost &m_host;
    std::unique_ptr<BoardSettingsController> m_controller;
    std::unique_ptr<BoardSettingsDialogs> m_dialogs;
};
