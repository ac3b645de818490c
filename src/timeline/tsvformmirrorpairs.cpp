/*
 * Lets the user edit a set of left/right pairs, each marked swap or invert, in a dialog that works
 * on its own copy. The list widget only displays m_pairs, and its row numbers serve as indexes
 * into m_pairs.pairs(). Every change therefore builds a new MirrorPairs and goes through setPairs,
 * which refills the list. The caller gets the result through accepted when OK is clicked; Cancel
 * closes without emitting it.
 */
#include "tsvformmirrorpairs.h"

#include "ui/buttonstyle.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {
constexpr QSize kPanel{420, 300};
} // namespace

// texts is moved into m_texts, so the body must read m_texts and not the parameter.
TsvFormMirrorPairs::TsvFormMirrorPairs(MessageLayer *layer, const MirrorPairs &pairs, Texts texts)
    : DialogFrame(layer, QStringLiteral("TsvFormMirrorPairs"), Look{kPanel, 0.1, true, 20, Qt::black, Qt::white})
    , m_texts(std::move(texts))
{
    setStyleSheet(QString::fromLatin1(kDialogButtonStyle));
    const auto button = [this](const char *name, const char *designed) {
        auto *b = new QPushButton(QString::fromUtf8(designed), pDialogs);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(26);
        // Tab still reaches the buttons, but a click on one leaves the keyboard focus where it
        // was.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_list = new QListWidget(pDialogs);
    m_list->setObjectName(QStringLiteral("lstPairs"));

    auto *leftLabel = new QLabel(QStringLiteral("左"), pDialogs);
    leftLabel->setObjectName(QStringLiteral("labLeft"));
    auto *rightLabel = new QLabel(QStringLiteral("右"), pDialogs);
    rightLabel->setObjectName(QStringLiteral("labRight"));
    m_left = new QSpinBox(pDialogs);
    m_left->setObjectName(QStringLiteral("spinLeft"));
    m_right = new QSpinBox(pDialogs);
    m_right->setObjectName(QStringLiteral("spinRight"));
    for (QSpinBox *box : {m_left, m_right}) {
        box->setRange(1, 32);
        box->setPrefix(QStringLiteral("S"));
    }
    // setRange lifts both boxes to 1, so without this the first pair offered would be S1 with S1
    // instead of S1 with S2.
    m_right->setValue(2);
    leftLabel->setBuddy(m_left);
    rightLabel->setBuddy(m_right);
    m_mode = new QComboBox(pDialogs);
    m_mode->setObjectName(QStringLiteral("cbMode"));
    // The order matters: addPair takes index 1 as invert and index 0 as swap.
    m_mode->addItems({m_texts.swap, m_texts.invert});
    m_mode->setCurrentIndex(1);
    QPushButton *add = button("btnAdd", "添加");
    QPushButton *remove = button("btnRemove", "删除");
    QPushButton *humanoid = button("btnHumanoid", "人形");
    QPushButton *hexapod = button("btnHexapod", "六足");
    m_ok = button("btnOk", "确定");
    QPushButton *cancel = button("btnCancel", "取消");
    m_note = new QLabel(pDialogs);
    m_note->setObjectName(QStringLiteral("labNote"));
    m_note->setStyleSheet(QStringLiteral("color: #c92a2a;"));

    auto *grid = new QGridLayout(pDialogs);
    grid->setContentsMargins(16, 22, 16, 14);
    grid->addWidget(m_list, 0, 0, 1, 6);
    grid->addWidget(leftLabel, 1, 0);
    grid->addWidget(m_left, 1, 1);
    grid->addWidget(rightLabel, 1, 2);
    grid->addWidget(m_right, 1, 3);
    grid->addWidget(m_mode, 1, 4, 1, 2);
    auto *edit = new QHBoxLayout;
    edit->addWidget(add);
    edit->addWidget(remove);
    edit->addStretch(1);
    edit->addWidget(humanoid);
    edit->addWidget(hexapod);
    grid->addLayout(edit, 2, 0, 1, 6);
    grid->addWidget(m_note, 3, 0, 1, 6);
    auto *answer = new QHBoxLayout;
    answer->addStretch(1);
    answer->addWidget(m_ok);
    answer->addWidget(cancel);
    grid->addLayout(answer, 4, 0, 1, 6);
    grid->setRowStretch(0, 1);

    setDefaultButton(m_ok);
    setCancelButton(cancel);
    connect(add, &QPushButton::clicked, this, &TsvFormMirrorPairs::addPair);
    connect(remove, &QPushButton::clicked, this, &TsvFormMirrorPairs::removePair);
    // A preset replaces the whole list, including pairs added by hand.
    connect(humanoid, &QPushButton::clicked, this, [this] { setPairs(MirrorPairs::humanoid()); });
    connect(hexapod, &QPushButton::clicked, this, [this] { setPairs(MirrorPairs::hexapod()); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // A click that arrives while the dialog is already closing must not emit accepted again.
        if (isClosing())
            return;
        emit accepted(m_pairs);
        DialogFrame::btExitClick();
    });
    connect(cancel, &QPushButton::clicked, this, &TsvFormMirrorPairs::btExitClick);
    LanguagePass(QStringLiteral("TsvFormMirrorPairs"), layer->language()).applyToControls(this);
    setPairs(pairs);
}

void TsvFormMirrorPairs::setPairs(const MirrorPairs &pairs)
{
    m_pairs = pairs;
    m_list->clear();
    // The mode's text is filled in last, so a percent sign in it can't be taken for a place marker
    // of the numbers.
    for (const MirrorPairs::Pair &p : m_pairs.pairs())
        m_list->addItem(m_texts.pairLine.arg(p.left).arg(p.right).arg(p.invert ? m_texts.invert : m_texts.swap));
    m_note->clear();
}

bool TsvFormMirrorPairs::addPair()
{
    const MirrorPairs::Pair pair{m_left->value(), m_right->value(), m_mode->currentIndex() == 1};
    QList<MirrorPairs::Pair> list = m_pairs.pairs();
    list.append(pair);
    // The MirrorPairs constructor decides whether the new pair stays. With three pairs held it is
    // given four; if three come back, the pair was refused, the note says so and m_pairs stays as
    // it was.
    const MirrorPairs grown(list);
    if (grown.pairs().size() == m_pairs.pairs().size()) {
        m_note->setText(m_texts.taken);
        return false;
    }
    setPairs(grown);
    m_list->setCurrentRow(m_list->count() - 1);
    return true;
}

void TsvFormMirrorPairs::removePair()
{
    // currentRow is -1 when nothing is selected. It is read before setPairs, because clearing the
    // list loses the selection.
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_pairs.pairs().size())
        return;
    QList<MirrorPairs::Pair> list = m_pairs.pairs();
    list.removeAt(row);
    setPairs(MirrorPairs(list));
    // Selects the row that moved up into the gap, or the new last one: removing row 2 of three
    // leaves two, so row 1 is selected. Removing the only pair gives -1, which selects nothing.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}
