// Service replies read as every record and list page type, with every accessor that converts.
#include "FuzzInput.h"

#include "api/BrioBriefUser.h"
#include "api/BrioUser.h"
#include "api/VELEventArray.h"
#include "api/VELLocArray.h"
#include "api/VELPhotoArray.h"
#include "api/VELTicketArray.h"

namespace {

void touch(const VELUser &user)
{
    (void)user.identifier();
    (void)user.name();
    (void)user.locName();
}

// Takes the event by non-const reference because it ends by writing the status; that write comes
// last so the reads above see the values as parsed.
void touch(VELEvent &event)
{
    (void)event.beginTime();
    (void)event.endTime();
    (void)event.participateDate();
    (void)event.categoryName();
    // Whatever number the reply holds, negative or huge, the accessor has to give a count from 0
    // to VELObject::kMaxCount.
    FUZZ_CHECK(event.participantCount() >= 0 && event.participantCount() <= VELObject::kMaxCount);
    FUZZ_CHECK(event.wisherCount() >= 0 && event.wisherCount() <= VELObject::kMaxCount);
    (void)event.lat();
    (void)event.lng();
    (void)event.photos();
    // Only a non-null owner is followed into the user checks.
    if (const VELUserPtr owner = event.owner())
        touch(*owner);
    // A change through the record is kept in its dictionary.
    event.setStatus(VELEvent::kWishedStatus);
    FUZZ_CHECK(event.status() == VELEvent::kWishedStatus);
}

void touch(const VELPhoto &photo)
{
    (void)photo.createTime();
    (void)photo.imageSize();
    (void)photo.thumbSize();
    (void)photo.coverSize();
    (void)photo.iconSize();
    (void)photo.position();
    // The photo's three counts must never come out negative.
    FUZZ_CHECK(photo.likedCount() >= 0 && photo.commentsCount() >= 0 && photo.recsCount() >= 0);
    if (const VELUserPtr author = photo.author())
        touch(*author);
}

void touch(const VELTicket &ticket)
{
    (void)ticket.beginTime();
    (void)ticket.endTime();
    (void)ticket.price();
    (void)ticket.originalPrice();
    (void)ticket.status();
    FUZZ_CHECK(ticket.num() >= 0);
    // A ticket's event goes through the full event checks, including the status write.
    if (const VELEventPtr event = ticket.event())
        touch(*event);
}

void touch(const VELLoc &loc)
{
    (void)loc.identifier();
    (void)loc.isHabitable();
}

// One template for all four list types; text that does not read as a page of the given type is
// skipped.
template<typename ArrayT>
void readPage(const QString &text)
{
    const auto page = ArrayT::objectWithString(text);
    if (!page)
        return;
    // Paging numbers read from the reply must never be negative.
    FUZZ_CHECK(page->start() >= 0 && page->count() >= 0 && page->total() >= 0);
    const auto rows = page->objectArray();
    // The same shared rows on every read.
    FUZZ_CHECK(rows == page->objectArray());
    for (const auto &row : rows)
        touch(*row);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    // The same text is tried as every page type and as each single record, since several readers
    // may accept it.
    readPage<VELEventArray>(text);
    readPage<VELPhotoArray>(text);
    readPage<VELTicketArray>(text);
    readPage<VELLocArray>(text);
    // Only an event that reads is checked again after writing its text out.
    if (const auto event = VELEvent::objectWithString(text)) {
        touch(*event);
        // Its text reads back as the same dictionary.
        const auto again = VELEvent::objectWithString(event->string());
        FUZZ_CHECK(again && again->dictionary() == event->dictionary());
    }
    if (const auto user = BrioUser::objectWithString(text)) {
        (void)user->screenName();
        (void)user->isFollowing();
    }
    if (const auto brief = BrioBriefUser::objectWithString(text))
        (void)brief->pinyin();
    (void)VELObject::dateOfString(text);
    return 0;
}
