// TLabel over a QLabel that shows plain text.

#include "Label.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QLabel>
#include <QPalette>

namespace {

// Passes double-clicks and the pointer's coming and going to the label's handlers, after QLabel
// has dealt with the event itself.
class QtLabel final : public QLabel, public QtBackLink {
public:
    QtLabel(TLabel* label, QWidget* parent) : QLabel(parent), QtBackLink(label)
    {
        // QLabel's default guesses the format, and a caption that looks like markup would be shown
        // as rich text.
        setTextFormat(Qt::PlainText);
        // Matches the defaults in Impl; QLabel by itself would centre the text vertically.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QLabel::mouseDoubleClickEvent(event);
        call(&TLabel::OnDblClick);
    }

    void enterEvent(QEnterEvent* event) override
    {
        QLabel::enterEvent(event);
        call(&TLabel::OnMouseEnter);
    }

    void leaveEvent(QEvent* event) override
    {
        QLabel::leaveEvent(event);
        call(&TLabel::OnMouseLeave);
    }

private:
    // Takes the event as a pointer to member, so one function serves all three. An unset handler,
    // or a link already cleared, means nothing is called.
    void call(TControlEvent TLabel::*handler)
    {
        auto* label = static_cast<TLabel*>(Control);
        if (label && label->*handler)
            CallHandler([&] { (label->*handler)(label); });
    }
};

Qt::Alignment horizontal(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        // Left alignment takes the final return, which also answers for a value outside the
        // enumeration.
        break;
    }
    return Qt::AlignLeft;
}

Qt::Alignment vertical(TTextLayout layout)
{
    switch (layout) {
    case TTextLayout::tlCenter:
        return Qt::AlignVCenter;
    case TTextLayout::tlBottom:
        return Qt::AlignBottom;
    case TTextLayout::tlTop:
        break;
    }
    return Qt::AlignTop;
}

}  // namespace

// Alignment and layout are kept apart here because QLabel takes both axes as one value, and
// changing either needs the other.
struct TLabel::Impl {
    QLabel* widget = nullptr;
    std::string caption;
    TAlignment alignment = TAlignment::taLeftJustify;
    TTextLayout layout = TTextLayout::tlTop;
};

TLabel::TLabel(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtLabel(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TLabel::~TLabel()
{
    // TControl's destructor calls this too; by then there is no widget left and nothing happens.
    DestroyHandle();
}

void TLabel::SetCaption(const std::string& caption)
{
    // Caption() returns this string as it was given, not one converted back from the widget's
    // text.
    m_impl->caption = caption;
    m_impl->widget->setText(QtText(caption));
}

const std::string& TLabel::Caption() const
{
    return m_impl->caption;
}

void TLabel::SetAlignment(TAlignment alignment)
{
    m_impl->alignment = alignment;
    // Both axes must be passed together: taRightJustify with tlCenter becomes AlignRight |
    // AlignVCenter.
    m_impl->widget->setAlignment(horizontal(alignment) | vertical(m_impl->layout));
}

void TLabel::SetLayout(TTextLayout layout)
{
    m_impl->layout = layout;
    // The alignment is unchanged; the call combines it with the new layout.
    SetAlignment(m_impl->alignment);
}

void TLabel::SetFontColor(TColor color)
{
    QPalette pal = m_impl->widget->palette();
    pal.setColor(QPalette::WindowText, QtColorOf(color));
    m_impl->widget->setPalette(pal);
}

TColor TLabel::FontColor() const
{
    // Until SetFontColor is called, this is the colour the widget's palette has by default.
    return ColorOf(m_impl->widget->palette().color(QPalette::WindowText));
}

QLabel* QtNative(const TLabel* label)
{
    return label ? TNative::impl(label).widget : nullptr;
}
