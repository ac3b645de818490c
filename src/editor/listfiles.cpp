/*
 * Opens, imports, saves and closes the files of the command list and reports what goes wrong. The
 * open paths share load(), which runs a reader and then fills the panel, the reference pose and
 * the list; the caller afterwards tells m_document which name applies. Menu and drop actions that
 * replace the list check m_isEditable and go through keepWork(), which may ask about unsaved
 * changes first. Questions and file dialogs are answered by callback, so code after such a call
 * runs before the user has answered.
 */
#include "listfiles.h"

#include "editor/actiondocument.h"
#include "editor/actionfilenames.h"
#include "editor/commandlistmodel.h"
#include "editor/relativecommands.h"
#include "panel/panelfeature.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "settings/settings.h"
#include "ui/featurehost.h"
#include "ui/listgrid.h"
#include "ui/texttable.h"
#include "ui/tmsgframe.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QString worded(QString text, const QStringList &args)
{
    // One multi-argument call, so that a "%1" inside a file name is not replaced again.
    switch (args.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(args[0]);
    case 2:
        return text.arg(args[0], args[1]);
    // Takes three values or more; those after the third are not used.
    default:
        return text.arg(args[0], args[1], args[2]);
    }
}

// The first local file of a drag from the file manager, or empty.
QString droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    // Only the first entry counts: a web address followed by a local file gives an empty result.
    const QList<QUrl> urls = mime->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

} // namespace

ListFiles::ListFiles(FeatureHost &host, CommandListModel *list, ListGrid *grid, std::function<bool()> isEditable,
                     QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_list(list)
    , m_grid(grid)
    , m_viewport(grid->viewport())
    , m_isEditable(std::move(isEditable))
    , m_document(new ActionDocument(ActionFileNames::maincaption(), this))
{
    m_document->trackEdits(m_list);
    connect(m_document, &ActionDocument::captionChanged, this, [this] { updateCaption(); });

    // Drag events arrive at the viewport, not at the grid around it, so both the drop flag and the
    // event filter go there.
    grid->viewport()->setAcceptDrops(true);
    m_viewport->installEventFilter(this);

    ServoPanel *panel = m_host.panel().panel();
    panel->setRelativeLoadAvailable(true);
    connect(panel, &ServoPanel::MenuItem11Clicked, this, &ListFiles::MenuItem11Click);

    // An entry the host does not have is skipped; the others are enabled and tied to their
    // handler.
    const auto entry = [this](FeatureHost::MenuEntry e, void (ListFiles::*handler)()) {
        if (QAction *a = m_host.menuEntry(e)) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, handler);
        }
    };
    entry(FeatureHost::MenuEntry::Open, &ListFiles::MenuopenClick);
    entry(FeatureHost::MenuEntry::Save, &ListFiles::MenusaveClick);
    entry(FeatureHost::MenuEntry::SaveAs, &ListFiles::MenusaveasClick);
    entry(FeatureHost::MenuEntry::Close, &ListFiles::MenucloseClick);
}

ListFiles::~ListFiles() = default;

const QString &ListFiles::FFileName() const
{
    return m_document->FFileName();
}

void ListFiles::updateCaption()
{
    m_host.setCaption(m_document->caption());
}

ActionFiles::Pulses ListFiles::ServoCK() const
{
    // Indexed by servo number, from 1. A channel without a servo keeps the initial value set here.
    ActionFiles::Pulses pulses{};
    const ServoPanel *panel = m_host.panel().panel();
    for (int n = 1; n <= CommandLines::kChannels; ++n)
        if (const TFServo *servo = panel->servo(n))
            pulses[n] = servo->GetServoCK();
    return pulses;
}

// Gives the panel's own reference pose, not a copy: load() writes the opened pose through it.
ActionFiles::Pulses &ListFiles::Servocankao() const
{
    return m_host.panel().panel()->Servocankao();
}

void ListFiles::report(const FileError &error, const QString &fileName)
{
    QStringList args = error.args;
    // A row of -1, or one beyond the list, leaves the selection alone.
    if (error.row >= 0 && error.row < m_list->count())
        m_grid->selectRow(error.row);
    if (args.isEmpty())
        args << fileName;
    const QString text = worded(m_host.LangString(error.key), args);
    // The text is worded beforehand and captured by value, because the box may be shown after the
    // error object is gone.
    const auto show = [this, text] {
        afterMessageBoxes(this, [this, text] {
            fxMessageDlg(m_host.messageLayer(), text, TMsgDlgType::mtError, msgDlgButtons({TMsgDlgBtn::mbOK}),
                         TMsgDlgBtn::mbOK, nullptr);
        });
    };
    if (m_holdReports)
        QTimer::singleShot(0, this, show);
    else
        show();
}

// The reader finishes before anything is touched, so a failed read leaves the rows, panel and pose
// as they were. A file without a panel state or reference pose leaves that part of the panel
// unchanged.
bool ListFiles::load(const QString &aFileName, const Reader &reader, CommandListHistory::Edit edit)
{
    ActionFiles::Opened opened = reader();
    if (opened.error) {
        report(*opened.error, aFileName);
        return false;
    }
    if (opened.panelState) {
        // The saved layout and reference pose, shown without a word to the board.
        m_host.panel().panel()->XMLtoServoXY(false, *opened.panelState);
    }
    if (opened.Servocankao)
        Servocankao() = *opened.Servocankao;
    m_list->setLines(std::move(opened.lines), edit);
    return true;
}

bool ListFiles::OpenConfig(const QString &aFileName, bool wanzheng)
{
    // The rows and the file name are one step: undo brings back both.
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::Open);
    // Copied, because FFileName() returns a reference. A file that the reader does not call an
    // action file fills the list while the document keeps this earlier name.
    const QString keep = FFileName();
    bool actionFile = false;
    const bool ok = load(
        aFileName,
        [&] {
            // load() calls this reader before it returns, so actionFile is settled by the time the
            // name is chosen below.
            ActionFiles::Opened opened = ActionFiles::OpenConfig(aFileName, wanzheng, ServoCK(), Servocankao());
            actionFile = opened.actionFile;
            return opened;
        },
        CommandListHistory::Edit::Open);
    if (ok)
        m_document->opened(actionFile ? aFileName : keep);
    return ok;
}

bool ListFiles::openDocument(const QString &aFileName, bool wanzheng)
{
    // This group spans both OpenConfig() and the renaming after it, so the second name belongs to
    // the same step as the rows.
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::Open);
    if (!OpenConfig(aFileName, wanzheng))
        return false;
    // OpenConfig() may have kept the earlier name for such a file. Naming it here makes a later
    // Save write to the file just opened.
    if (!ActionFileNames::isActionFileName(aFileName))
        m_document->opened(aFileName);
    return true;
}

bool ListFiles::Opentxt(const QString &aFileName, bool wanzheng)
{
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::Import);
    const bool ok = load(
        aFileName, [&] { return ActionFiles::Opentxt(aFileName, wanzheng, ServoCK()); },
        CommandListHistory::Edit::Import);
    if (!ok)
        return false;
    // Relative rows made absolute are no longer what the file holds: saving them back
    // would overwrite it with another form.
    if (wanzheng)
        m_document->opened(aFileName);
    else
        m_document->untitled();
    return true;
}

// Unlike Opentxt(), this hands the reader no current pulses, and the document takes the file's
// name in every successful case.
bool ListFiles::Opentxtxd(const QString &aFileName)
{
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::Open);
    const bool ok =
        load(aFileName, [&] { return ActionFiles::Opentxtxd(aFileName); }, CommandListHistory::Edit::Open);
    if (ok)
        m_document->opened(aFileName);
    return ok;
}

// Collects the panel's layout, pulses and colours next to the rows and writes them together. The
// document is told of the save only after the write succeeded, so a failure changes neither its
// name nor its unsaved state.
bool ListFiles::SaveConfig(const QString &aFileName)
{
    ActionFiles::Panel panel;
    const ServoPanel *servos = m_host.panel().panel();
    panel.ServoPosition = servos->ServoXYtoString();
    panel.ServoCK = ServoCK();
    for (int n = 1; n <= CommandLines::kChannels; ++n)
        if (const TFServo *servo = servos->servo(n))
            panel.colors[n] = servo->GetServoColor();
    if (const std::optional<FileError> error = ActionFiles::SaveConfig(aFileName, m_list->lines(), panel)) {
        report(*error, aFileName);
        return false;
    }
    m_document->saved(aFileName);
    return true;
}

// With a name, done runs before this returns; without one it runs when the dialog closes. A failed
// write and a cancel both pass false.
void ListFiles::Save(std::function<void(bool saved)> done)
{
    if (FFileName().isEmpty())
        saveAs(std::move(done));
    else
        done(SaveConfig(FFileName()));
}

// Drops the rows without asking. The menu handler goes through keepWork() first, and another
// caller has to do the same to protect unsaved rows.
void ListFiles::CloseConfig()
{
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::Close);
    m_list->clear(CommandListHistory::Edit::Close);
    m_document->closed();
}

QString ListFiles::lang(const char *key) const
{
    return m_host.LangString(QString::fromLatin1(key));
}

QString ListFiles::startFolder() const
{
    // The folder remembered in the settings wins over that of the current file.
    if (const QString last = m_host.settings().lastFolder(); !last.isEmpty())
        return last;
    return FFileName().isEmpty() ? QString() : QFileInfo(FFileName()).absolutePath();
}

QFileDialog *ListFiles::fileDialog(const char *objectName, const QString &title, const QStringList &filters)
{
    // Window-modal and answered by signal: the window goes on drawing and receiving.
    auto *dialog = new QFileDialog(m_host.window(), title, startFolder());
    dialog->setObjectName(QString::fromLatin1(objectName));
    // The dialog deletes itself once closed, so callers may use the pointer to set it up and
    // inside its signals, but must not keep it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters(filters);
    // The folder is remembered when a choice is made, even if opening or saving the file fails
    // afterwards. A cancel leaves the setting alone.
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList &paths) {
        m_host.reportSettingsWrite(m_host.settings().setLastFolderOf(paths.value(0)));
    });
    return dialog;
}

void ListFiles::saveAs(std::function<void(bool saved)> done)
{
    const QStringList filters{ActionFileNames::actionFilesFilter(lang("Tmain.FilterActionFiles")),
                              ActionFileNames::commandFilesFilter(lang("Tmain.FilterCommandFiles"))};
    QFileDialog *dialog = fileDialog("SaveDialogXml", lang("Tmain.SaveDialogXml.Title"), filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The current file is offered as it is: its folder, its name and its kind.
    if (!FFileName().isEmpty()) {
        dialog->selectFile(FFileName());
        // The first filter, for action files, applies unless the current name is of the other
        // kind.
        if (!ActionFileNames::isActionFileName(FFileName()))
            dialog->selectNameFilter(filters.at(1));
    }
    // Set after the filter has been chosen above, then updated with each change, so a name typed
    // without an extension gets the one that fits the filter on show.
    dialog->setDefaultSuffix(ActionFileNames::defaultSuffix(dialog->selectedNameFilter()));
    connect(dialog, &QFileDialog::filterSelected, dialog,
            [dialog](const QString &filter) { dialog->setDefaultSuffix(ActionFileNames::defaultSuffix(filter)); });
    // One answer either way: the name chosen and written, or a cancel.
    connect(dialog, &QDialog::finished, this, [this, dialog, done = std::move(done)](int result) {
        // The result is tested first, so a cancel never reaches SaveConfig().
        done(result == QDialog::Accepted && SaveConfig(dialog->selectedFiles().value(0)));
    });
    dialog->open();
}

// Runs then at once if nothing is unsaved, otherwise after the answer, and not at all on a cancel
// or a failed save. Since it can run long after this returns, it must own what it captures and
// must not refer to the caller's locals.
void ListFiles::keepWork(std::function<void()> then)
{
    // An empty list has nothing to lose, whatever happened to it.
    if (!m_document->isModified() || m_list->count() == 0) {
        then();
        return;
    }
    // One question at a time: a second click on the close box is not a second question.
    if (m_asking)
        return;
    // Stays set until an answer arrives, and is cleared before the answer is acted on, so the
    // action that follows can ask again.
    m_asking = true;
    const QString name = FFileName().isEmpty() ? m_host.LangString(QStringLiteral("Tmain.Untitled")) : FFileName();
    // Shared, because the answer callback and the steps nested in it all hold the same action and
    // may be copied on the way.
    auto proceed = std::make_shared<std::function<void()>>(std::move(then));
    afterMessageBoxes(this, [this, name, proceed] {
        fxMessageDlg(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.SaveChanges")).arg(name),
                     TMsgDlgType::mtConfirmation,
                     msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), TMsgDlgBtn::mbYes,
                     [this, proceed](TMsgDlgBtn answer) {
                         m_asking = false;
                         if (answer == TMsgDlgBtn::mbNo) {
                             afterMessageBoxes(this, *proceed);
                         } else if (answer == TMsgDlgBtn::mbYes) {
                             afterMessageBoxes(this, [this, proceed] {
                                 Save([proceed](bool saved) {
                                     // A failed write or a cancelled Save As ends here, and the
                                     // rows stay in the list.
                                     if (saved)
                                         (*proceed)();
                                 });
                             });
                         }
                         // Cancel and the close cross keep everything as it is.
                     });
        // The box on screen gets its labels replaced by save, discard and cancel wording. The
        // answers still arrive as mbYes, mbNo and mbCancel.
        if (TMsgFrame *box = TMsgFrame::CurrentMsgFrame()) {
            for (const auto &[button, key] : {std::pair{TMsgDlgBtn::mbYes, "Tmain.SaveChanges.Save"},
                                              std::pair{TMsgDlgBtn::mbNo, "Tmain.SaveChanges.Discard"},
                                              std::pair{TMsgDlgBtn::mbCancel, "Tmain.SaveChanges.Cancel"}})
                if (QPushButton *b = box->button(button))
                    b->setText(m_host.LangString(QString::fromLatin1(key)));
        }
    });
}

void ListFiles::MenuopenClick()
{
    // The menu passes true for wanzheng, as openAtStart() does; a dropped file and
    // MenuItem11Click() pass false.
    chooseAndOpen("OpenDialogXml", lang("Tmain.OpenDialogXml.Title"),
                  ActionFileNames::listFilesFilter(lang("Tmain.FilterListFiles")), QStringLiteral("kvx"),
                  [this](const QString &path) { openDocument(path, true); });
}

void ListFiles::MenusaveClick()
{
    // The result is not needed: SaveConfig() has already reported a failure.
    Save([](bool) {});
}

void ListFiles::MenusaveasClick()
{
    saveAs([](bool) {});
}

void ListFiles::MenucloseClick()
{
    if (m_isEditable())
        keepWork([this] { CloseConfig(); });
}

// dialogName is kept as a bare pointer and read only after the question is answered, so pass a
// string literal or something that lives as long.
void ListFiles::chooseAndOpen(const char *dialogName, const QString &title, const QString &filter,
                              const QString &suffix, std::function<void(const QString &path)> open)
{
    if (!m_isEditable())
        return;
    // Everything is captured by value, since the reference parameters may be gone when the user
    // answers.
    keepWork([=, this] {
        QFileDialog *dialog = fileDialog(dialogName, title, {filter});
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDefaultSuffix(suffix);
        connect(dialog, &QFileDialog::fileSelected, this, [this, open](const QString &path) {
            // Checked a second time, because the window keeps running while the question and the
            // dialog are open and the list may have become locked since the click.
            if (m_isEditable())
                open(path);
        });
        dialog->open();
    });
}

void ListFiles::chooseTxt(const char *item, std::function<void(const QString &path)> open)
{
    // Titled by the menu item that opened it.
    const QString title = TextTable::PickLangText(
        TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.%1.Text").arg(QLatin1StringView(item))),
        m_host.language());
    chooseAndOpen("OpenDialogtxt", title, ActionFileNames::commandFilesFilter(lang("Tmain.FilterCommandFiles")),
                  QStringLiteral("txt"), std::move(open));
}

void ListFiles::MenuinputtxtwzClick()
{
    // With true the document takes the name of the imported file; the handler below passes false,
    // which leaves it untitled.
    chooseTxt("Menuinputtxtwz", [this](const QString &path) { Opentxt(path, true); });
}

void ListFiles::MenuinputtxtxdClick()
{
    chooseTxt("Menuinputtxtxd", [this](const QString &path) { Opentxt(path, false); });
}

void ListFiles::MenuopentxtxdClick()
{
    chooseTxt("Menuopentxtxd", [this](const QString &path) { Opentxtxd(path); });
}

void ListFiles::MenuChangetoxdClick()
{
    // Replaces all rows in one edit, worked out from the current pulses. No file is touched and
    // the document's name stays, so keepWork() is not involved.
    if (m_isEditable())
        m_list->setLines(RelativeCommands::MenuChangetoxd(m_list->lines(), ServoCK()),
                         CommandListHistory::Edit::ConvertToRelative);
}

void ListFiles::MenuItem11Click()
{
    if (!ActionFileNames::isActionFileName(FFileName()) || !m_isEditable())
        return;
    // The name is copied at the click, so the question cannot change which file is read. Answering
    // with save writes the list to that file first, and the reload then reads back those rows;
    // discarding reads the file as it stood.
    keepWork([this, file = FFileName()] { OpenConfig(file, false); });
}

void ListFiles::openAtStart(const QString &aFileName)
{
    // The list is empty at start: nothing to ask. The window is not on screen yet, so
    // a failure is shown once the event loop runs, which is after it is.
    m_holdReports = true;
    OpenConfig(aFileName, true);
    m_holdReports = false;
}

bool ListFiles::eventFilter(QObject *watched, QEvent *event)
{
    // Only the pointer is compared: the grid may be half destroyed when its viewport
    // sends its last events.
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt derives both the enter and the move event from QDropEvent, so one cast serves the
            // two cases.
            auto *drag = static_cast<QDropEvent *>(event);
            // Returning false passes a drag without a local file on to the grid's own handling;
            // returning true below keeps an accepted one from it.
            if (droppedFile(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->acceptProposedAction();
            // Opened after the drop has ended, so the file manager is not kept waiting
            // on a question.
            QTimer::singleShot(0, this, [this, path] {
                // Tested when the timer fires, because the list's state may have changed since the
                // drop. The path was copied, as the event and its data no longer exist by then.
                if (m_isEditable())
                    keepWork([this, path] { openDocument(path, false); });
            });
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
