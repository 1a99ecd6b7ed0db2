/*
 * Presents one event's header fields as properties computed on each read from the held event, with
 * empty or false values when there is no event. setEvent moves the changed-signal connection from
 * the old event to the new one and calls update, which resizes the address button to its measured
 * text and emits changed so the properties notified by it are read again. Taps on the address
 * button and the poster are passed to the delegate with the tapped subview, the address only when
 * the event has coordinates.
 */
#include "EventHeaderView.h"

#include "discovery/VELDateUtils.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "shell/EVBaseViewController.h"
#include "storage/VELImageCache.h"
#include "theme/VELSkin.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

QString labelled(const char *key, const QString &value)
{
    // The key is looked up first, so a label L and a value V give "L: V"; an empty value still
    // gives "L: ".
    return QStringLiteral("%1: %2").arg(LocalizedStrings::text(key), value);
}

} // namespace

EventHeaderView::EventHeaderView(QObject *parent) : VELView(parent)
{
    setFrame(QRectF(0, 0, kWidth, kHeight));
    m_posterView.setFrame(QRectF(20, 60, 88, 130));
}

EventHeaderView::EventHeaderView(const VELEventPtr &event, QObject *parent)
    : EventHeaderView(parent)
{
    setEvent(event);
}

void EventHeaderView::setEvent(const VELEventPtr &event)
{
    // Dropping every connection from the old event to this view keeps a later change of that event
    // from refreshing a header that no longer shows it.
    if (m_event)
        disconnect(m_event.get(), nullptr, this, nullptr);
    m_event = event;
    if (m_event)
        connect(m_event.get(), &VELObject::changed, this, &EventHeaderView::update);
    // Called for a null event too, so the button height and the properties reflect the empty
    // header.
    update();
}

void EventHeaderView::update()
{
    // Only the height depends on the event: the button keeps x 116, y kAddressY and width 195, and
    // grows with the wrapped address.
    m_addressButton.setFrame(QRectF(116, kAddressY, 195, addressButtonHeight()));
    emit changed();
}

QString EventHeaderView::titleText() const
{
    return m_event ? m_event->title() : QString();
}

QString EventHeaderView::posterUrl() const
{
    return m_event ? m_event->image() : QString();
}

bool EventHeaderView::isEnded() const
{
    if (!m_event)
        return false;
    const QDateTime end = m_event->endTime();
    // An invalid end time counts as not ended, so an event without an end is never stamped.
    return end.isValid() && end < Clock::now();
}

QString EventHeaderView::timeText() const
{
    return m_event
            ? VELDateUtils::timeDisplayStringWithBeginTime(m_event->beginTime(), m_event->endTime())
            : QString();
}

QString EventHeaderView::addressText() const
{
    return m_event ? m_event->address() : QString();
}

bool EventHeaderView::isAddressEnabled() const
{
    // Both coordinates must exceed the minimum, so a zero, tiny or negative latitude or longitude
    // disables the button.
    return m_event && m_event->lat() > kMinimumCoordinate && m_event->lng() > kMinimumCoordinate;
}

qreal EventHeaderView::addressButtonHeight() const
{
    // The address in the button's font, wrapped within 155 x 64 points.
    QFont font;
    // Without a skin, or when the key has no font, the default QFont is measured.
    if (VELSkin *skin = EVBaseViewController::skin())
        font = skin->fontWithKey(kFontEventDetailTextKey).value_or(font);
    const QRectF measured = QFontMetricsF(font).boundingRect(
            QRectF(0, 0, 155, 64), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, addressText());
    // The text height is clamped to 20..64 and 6 is added, so the button is 26 to 70 high; a
    // measured 40 gives 46, a measured 10 gives 26.
    return std::max<qreal>(20, std::min<qreal>(64, measured.height())) + 6;
}

QString EventHeaderView::sponsorText() const
{
    // A missing event or owner still yields the label, with an empty name.
    const VELUserPtr owner = m_event ? m_event->owner() : nullptr;
    return labelled("lsSponsor", owner ? owner->name() : QString());
}

QString EventHeaderView::categoryText() const
{
    return labelled("lsCategory", m_event ? m_event->categoryName() : QString());
}

QString EventHeaderView::endedText()
{
    return LocalizedStrings::text("lsEventOver");
}

QImage EventHeaderView::eventPic() const
{
    const QString url = posterUrl();
    if (!url.isEmpty()) {
        // A poster not yet in the cache comes back null here and falls through to the skin's
        // placeholder.
        const QImage poster = VELImageCache::sharedInstance().image(url);
        if (!poster.isNull())
            return poster;
    }
    VELSkin *skin = EVBaseViewController::skin();
    return skin ? skin->imageWithKey(kImageHolderKey) : QImage();
}

void EventHeaderView::clickAddressButton()
{
    // The tap is dropped without a delegate or without usable coordinates, the same test the
    // addressEnabled property reports.
    if (m_delegate && isAddressEnabled())
        m_delegate->viewDidTouch(&m_addressButton);
}

void EventHeaderView::touchPoster()
{
    if (m_delegate)
        m_delegate->viewDidTouch(&m_posterView);
}
