// The main window's language: the caption pass over the window and every feature, and
// the language menu.
#include "tmain.h"

#include "ui/feature.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"
#include "ui/tsvformchooselang.h"

#include <QAction>
#include <QMenuBar>
#include <QTabWidget>

void Tmain::SetLanguage()
{
    const LanguagePass pass(QStringLiteral("Tmain"), FLanguage);
    pMsg->setLanguage(FLanguage);
    pass.applyToTabs(TabControl1);
    pass.applyToControls(this);
    pass.applyToMenu(menuBar()->actions());
    for (Feature *feature : m_features)
        feature->SetLanguage(pass);
}

void Tmain::applyStartLanguage()
{
    // A saved language that is none of the three keeps the designed captions and
    // checks no entry; messages then come in English.
    QAction *checked = nullptr;
    if (FLanguage.contains(QLatin1StringView("English")))
        checked = MenuEnglish;
    else if (FLanguage.contains(QLatin1StringView("zh-TW")))
        checked = MenuChineseTW;
    else if (FLanguage.contains(QLatin1StringView("zh-CN")))
        checked = MenuChineseCN;
    if (checked)
        SetLanguage();
    for (QAction *a : {MenuChineseCN, MenuChineseTW, MenuEnglish})
        a->setChecked(a == checked);
}

void Tmain::Timer1Timer()
{
    // No config.ini yet: a first start. The choice writes Lang and so creates the file.
    if (!m_settings.fileExists())
        ShowChooselangFrame(pMsg, [this](const QString &language) { chooseLanguage(language); });
}

void Tmain::chooseLanguage(const QString &language)
{
    FLanguage = language;
    SetLanguage();
    MenuChineseCN->setChecked(language == QLatin1StringView("zh-CN"));
    MenuChineseTW->setChecked(language == QLatin1StringView("zh-TW"));
    MenuEnglish->setChecked(language == QLatin1StringView("English"));
    reportSettingsWrite(m_settings.setLanguage(language));
}

void Tmain::MenuChineseCNClick()
{
    chooseLanguage(QStringLiteral("zh-CN"));
}

void Tmain::MenuChineseTWClick()
{
    chooseLanguage(QStringLiteral("zh-TW"));
}

void Tmain::MenuEnglishClick()
{
    chooseLanguage(QStringLiteral("English"));
}
