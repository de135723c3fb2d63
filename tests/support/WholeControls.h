#pragma once

// Whether a window shows each of its controls whole with the fonts and the scale in use: every
// visible control inside the window and inside the panels that hold it, every text within the room
// that the style leaves it in its control (buttons, check boxes, labels, a line edit's placeholder
// and its line's height, a plain combo box's text) and not under a control stacked above it, and
// the window inside the free area of its screen. The same check serves every window of both
// programs; a test runs it at scale 1 and again under QT_SCALE_FACTOR=2.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <climits>

namespace wholecontrols {

namespace detail {

// The style option the control paints itself with (initStyleOption is protected).
template <typename Control, typename Option>
Option paintedOption(const Control *control)
{
    struct Opener : Control
    {
        using Control::initStyleOption;
    };
    Option option;
    (control->*(&Opener::initStyleOption))(&option);
    return option;
}

inline QString nameOf(const QWidget *control)
{
    QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                   : control->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        name += QStringLiteral(" \"%1\"").arg(button->text());
    else if (const auto *label = qobject_cast<const QLabel *>(control))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    return name;
}

inline QRect placeIn(const QWidget *control, const QWidget *window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// Content of a scrolled area (list rows, a tab workspace's pages and tab strip) and the engine's
// own widgets inside a page view are meant to be clipped and scrolled; they are not laid out here.
inline bool insideScrolledContent(const QWidget *control, const QWidget *window)
{
    for (const QWidget *holder = control->parentWidget(); holder && holder != window; holder = holder->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(holder) || holder->inherits("QWebEngineView"))
            return true;
    }
    return false;
}

// What the control shows of the rectangle once its panels have clipped it, in window coordinates.
inline QRect shownPart(const QWidget *control, const QWidget *window)
{
    QRect shown = placeIn(control, window);
    for (const QWidget *holder = control->parentWidget(); holder && holder != window; holder = holder->parentWidget())
        shown &= placeIn(holder, window);
    return shown & window->rect();
}

inline QSize textSize(const QFontMetrics &metrics, const QString &text)
{
    return metrics.size(Qt::TextShowMnemonic | Qt::TextExpandTabs, text);
}

struct TextRoom
{
    QString text;
    QSize needed; // the text's size with the font in use
    QRect room; // where the control draws it, in its own coordinates
    Qt::Alignment alignment = Qt::AlignCenter;
};

inline bool textRoomOf(const QWidget *control, TextRoom &out)
{
    const QStyle *style = control->style();
    const QFontMetrics metrics(control->font());
    if (const auto *check = qobject_cast<const QCheckBox *>(control)) {
        const auto option = paintedOption<QCheckBox, QStyleOptionButton>(check);
        out.text = check->text();
        out.needed = textSize(metrics, out.text);
        if (!check->icon().isNull())
            out.needed.rwidth() += check->iconSize().width() + 4;
        out.room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        out.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return true;
    }
    if (const auto *radio = qobject_cast<const QRadioButton *>(control)) {
        const auto option = paintedOption<QRadioButton, QStyleOptionButton>(radio);
        out.text = radio->text();
        out.needed = textSize(metrics, out.text);
        out.room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        out.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return true;
    }
    if (const auto *push = qobject_cast<const QPushButton *>(control)) {
        const auto option = paintedOption<QPushButton, QStyleOptionButton>(push);
        out.text = push->text();
        out.needed = textSize(metrics, out.text);
        if (!option.icon.isNull())
            out.needed.rwidth() += option.iconSize.width() + 4;
        out.room = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (option.features & QStyleOptionButton::HasMenu)
            out.room.setRight(out.room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push));
        return true;
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(control)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty())
            return false;
        const auto option = paintedOption<QToolButton, QStyleOptionToolButton>(tool);
        out.text = tool->text();
        out.needed = textSize(metrics, out.text);
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !option.icon.isNull())
            out.needed.rwidth() += option.iconSize.width() + 4;
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
        out.room = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, tool)
                       .adjusted(frame, frame, -frame, -frame);
        return true;
    }
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        out.text = label->text();
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(out.text));
        const int margin = label->margin();
        out.room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        out.alignment = label->alignment();
        // A rich or selectable text is laid out as a document, as the label lays it out.
        const bool asDocument = rich
                                || (label->textInteractionFlags()
                                    & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
        if (asDocument) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            if (rich)
                document.setHtml(out.text);
            else
                document.setPlainText(out.text);
            if (label->wordWrap())
                document.setTextWidth(out.room.width());
            out.needed = QSizeF(document.idealWidth(), document.size().height()).toSize();
        } else if (label->wordWrap()) {
            out.needed = metrics
                             .boundingRect(QRect(0, 0, out.room.width(), INT_MAX),
                                           int(Qt::TextWordWrap | Qt::TextExpandTabs | out.alignment), out.text)
                             .size();
        } else {
            out.needed = textSize(metrics, out.text);
        }
        return true;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        const auto option = paintedOption<QLineEdit, QStyleOptionFrame>(edit);
        QRect room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit) - edit->textMargins();
        // The line edit's own margins around its line.
        room.adjust(2, 0, -2, 0);
        out.room = room;
        out.alignment = edit->alignment();
        out.text = edit->text().isEmpty() ? edit->placeholderText() : QString();
        // What is typed scrolls sideways; its line must still show whole.
        out.needed = QSize(out.text.isEmpty() ? 0 : metrics.horizontalAdvance(out.text), metrics.height());
        return true;
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        if (combo->isEditable())
            return false; // its line edit is checked as one
        const auto option = paintedOption<QComboBox, QStyleOptionComboBox>(combo);
        out.text = combo->currentText();
        out.needed = textSize(metrics, out.text);
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            out.needed.rwidth() += combo->iconSize().width() + 4;
        out.room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        out.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return true;
    }
    return false;
}

// The room of a control that shows a text; a line edit counts also when empty (its line's height).
inline bool shownTextRoomOf(const QWidget *control, TextRoom &out)
{
    if (!textRoomOf(control, out))
        return false;
    return !out.text.isEmpty() || qobject_cast<const QLineEdit *>(control);
}

} // namespace detail

// One line for each thing the window does not show whole; empty when it shows everything.
// checkedTexts, when given, counts the controls whose text (or line) was measured.
inline QStringList problemsOf(const QWidget *window, int *checkedTexts = nullptr)
{
    using namespace detail;
    QStringList problems;
    if (checkedTexts)
        *checkedTexts = 0;
    const QString windowName = window->objectName().isEmpty() ? window->windowTitle() : window->objectName();
    const auto report = [&](const QWidget *control, const QString &what) {
        problems << QStringLiteral("%1: %2: %3").arg(windowName, nameOf(control), what);
    };
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };

    if (const QScreen *screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(window->frameGeometry()))
            problems << QStringLiteral("%1: the window (%2) is not inside the screen's free area (%3)")
                            .arg(windowName, text(window->frameGeometry()), text(area));
    }

    for (const QWidget *control : window->findChildren<QWidget *>()) {
        if (control->isWindow() || !control->isVisibleTo(window) || insideScrolledContent(control, window))
            continue;
        const QRect place = placeIn(control, window);
        if (!window->rect().contains(place)) {
            report(control, QStringLiteral("at %1, outside the window's %2x%3")
                                .arg(text(place))
                                .arg(window->width())
                                .arg(window->height()));
            continue;
        }
        TextRoom room;
        if (!shownTextRoomOf(control, room))
            continue;
        if (checkedTexts)
            ++*checkedTexts;
        if (shownPart(control, window) != place) {
            report(control, QStringLiteral("at %1, cut to %2 by the panel that holds it")
                                .arg(text(place), text(shownPart(control, window))));
            continue;
        }
        if (room.needed.width() > room.room.width() || room.needed.height() > room.room.height()) {
            report(control, QStringLiteral("needs %1x%2 for its text, has %3x%4")
                                .arg(room.needed.width())
                                .arg(room.needed.height())
                                .arg(room.room.width())
                                .arg(room.room.height()));
            continue;
        }
        if (room.text.isEmpty())
            continue;
        // The text where it is drawn: nothing stacked above it may cover it.
        const QRect drawn = QStyle::alignedRect(control->layoutDirection(), room.alignment, room.needed, room.room)
                                .translated(place.topLeft());
        const QWidget *holder = control->parentWidget();
        const QObjectList siblings = holder->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(control)) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings[i]);
            if (above && !above->isWindow() && above->isVisibleTo(window) && placeIn(above, window).intersects(drawn))
                report(control, QStringLiteral("its text (%1) is under %2").arg(text(drawn), nameOf(above)));
        }
    }
    return problems;
}

} // namespace wholecontrols
