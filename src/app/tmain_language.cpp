// The main window's language: the caption pass and the language menu.
#include "tmain.h"

#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "ui/languagepass.h"
#include "ui/tsvformchooselang.h"

#include <QAction>
#include <QMenuBar>
#include <QTabWidget>

void Tmain::SetLanguage()
{
    const LanguagePass pass(QStringLiteral("Tmain"), FLanguage);
    for (const auto &[column, name] : {std::pair{CommandListModel::ColumnCmd, QStringLiteral("ColumnCmd")},
                                       std::pair{CommandListModel::ColumnIdent, QStringLiteral("ColumnIdent")}})
        CommandList->setHeader(column, pass.header(name, CommandList->header(column)));
    applyStorageHeaders(pass);
    pass.applyToTabs(TabControl1);
    pass.applyToControls(this);
    for (const QList<QAction *> &menu : {menuBar()->actions(), MenuCMD->actions(), MenuFile->actions(),
                                         m_panel->panelMenu()->actions(), Menureaddata->actions()})
        pass.applyToMenu(menu);
    // The pass gives the connect button its "Connect" row; keep it true to the link.
    applyButtonLook(m_links.isOpen());
    applyPlayCaptions();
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
    Timer1.stop();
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
