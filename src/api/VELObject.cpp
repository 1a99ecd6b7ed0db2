/*
 * Wraps a JSON object with lenient typed readers and writers, and caches child wrappers for nested
 * objects and arrays of objects. Each child made by nested or nestedRows is connected through
 * adopt, so when it emits changed its dictionary is written back into the parent at the same key
 * or array index and the parent emits changed in turn, up to the root. setValue and setDictionary
 * disconnect and drop the cached children they replace. The helpers turn strings, booleans and
 * doubles into 64-bit whole numbers without undefined casts, and dateOfString reads the service's
 * fixed timestamp form by hand.
 */
#include "VELObject.h"

#include "platform/Clock.h"

#include <QJsonDocument>
#include <QtNumeric>

#include <algorithm>
#include <cmath>

VELObject::VELObject(const QJsonObject &dictionary) : m_dictionary(dictionary) { }

// Empty text, malformed JSON or a top-level array or scalar all give nullopt, which setString
// treats as "leave the object as it is".
std::optional<QJsonObject> VELObject::parse(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void VELObject::setDictionary(const QJsonObject &dictionary)
{
    m_dictionary = dictionary;
    // Old children are disconnected before the cache is cleared, so one that still changes cannot
    // write stale data into the new dictionary.
    for (auto it = m_nested.keyBegin(); it != m_nested.keyEnd(); ++it)
        forgetNested(*it);
    m_nested.clear();
    emit changed();
}

// make is called only on a miss; later calls return the same child, so edits made through it
// accumulate. A key that is not an object gives null and caches nothing.
std::shared_ptr<VELObject> VELObject::nested(QStringView key, Maker make) const
{
    const QString name = key.toString();
    const auto found = m_nested.constFind(name);
    if (found != m_nested.constEnd() && !found->isList && found->record)
        return found->record;
    const QJsonValue value = m_dictionary.value(name);
    if (!value.isObject())
        return nullptr;
    std::shared_ptr<VELObject> child = make(value.toObject());
    m_nested.insert(name, Nested{ child, {}, false });
    adopt(name, -1, child);
    return child;
}

// A missing or non-array key caches an empty list. Non-object elements are skipped, but each row
// keeps its array index: [1, {...}, {...}] gives two rows adopted at indices 1 and 2, so
// write-back hits the right slot.
QList<std::shared_ptr<VELObject>> VELObject::nestedRows(QStringView key, Maker make) const
{
    const QString name = key.toString();
    const auto found = m_nested.constFind(name);
    if (found != m_nested.constEnd() && found->isList)
        return found->rows;
    const QJsonArray array = m_dictionary.value(name).toArray();
    Nested entry{ {}, {}, true };
    entry.rows.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            continue;
        std::shared_ptr<VELObject> row = make(element.toObject());
        adopt(name, index, row);
        entry.rows.append(std::move(row));
    }
    m_nested.insert(name, entry);
    return entry.rows;
}

// Called from const getters that fill the cache lazily, hence the const_cast. An index of -1 marks
// a single record; the parent is the connection's context, so Qt drops the connection when the
// parent is destroyed.
void VELObject::adopt(const QString &key, qsizetype index,
                      const std::shared_ptr<VELObject> &child) const
{
    auto *self = const_cast<VELObject *>(this);
    const VELObject *raw = child.get();
    connect(raw, &VELObject::changed, self, [self, raw, key, index] {
        if (index < 0) {
            self->m_dictionary.insert(key, raw->dictionary());
        } else {
            QJsonArray array = self->m_dictionary.value(key).toArray();
            // A child whose slot no longer exists changes nothing and raises no signal.
            if (index >= array.size())
                return;
            array.replace(index, raw->dictionary());
            self->m_dictionary.insert(key, array);
        }
        emit self->changed();
    });
}

// Only disconnects this parent from the children; the cache entry is removed by the caller.
void VELObject::forgetNested(const QString &key)
{
    const auto found = m_nested.constFind(key);
    if (found == m_nested.constEnd())
        return;
    if (found->record)
        disconnect(found->record.get(), &VELObject::changed, this, nullptr);
    for (const auto &row : found->rows)
        disconnect(row.get(), &VELObject::changed, this, nullptr);
}

QString VELObject::string() const
{
    return QString::fromUtf8(QJsonDocument(m_dictionary).toJson(QJsonDocument::Compact));
}

void VELObject::setString(const QString &text)
{
    if (std::optional<QJsonObject> parsed = parse(text))
        setDictionary(*parsed);
}

// The next nested() call for this key builds a fresh child from the new value; children handed out
// earlier stop writing back.
void VELObject::setValue(const QString &key, const QJsonValue &value)
{
    forgetNested(key);
    m_nested.remove(key);
    if (value.isUndefined())
        m_dictionary.remove(key);
    else
        m_dictionary.insert(key, value);
    emit changed();
}

void VELObject::setText(const QString &key, const QString &value)
{
    // A null string removes the key; an empty but non-null one is stored as "".
    setValue(key, value.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value));
}

// Doubles keep 17 significant digits, so 3 gives "3" and 0.1 gives "0.10000000000000001"; null,
// arrays, objects and missing keys give a null string.
QString VELObject::text(QStringView key) const
{
    const QJsonValue value = m_dictionary.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

namespace {

// A whole number read from a reply, or the side of the 64-bit range it falls off.
struct Whole
{
    enum Range { Below, Inside, Above };
    Range range = Inside;
    qint64 value = 0;
};

// Like a C library's atoll: the leading decimal digits, after blanks and an optional sign; too
// many digits fall off the range instead of wrapping.
Whole leadingInteger(QStringView text)
{
    // Digits are subtracted for a negative number, so "-9223372036854775808" fits although its
    // magnitude does not. Trace "  -12ab": trimmed, sign read, 0*10-1 = -1, -1*10-2 = -12, stops
    // at 'a'. Text with no digits gives Inside 0.
    text = text.trimmed();
    const bool negative = !text.isEmpty() && text.front() == u'-';
    qsizetype at = (!text.isEmpty() && (negative || text.front() == u'+')) ? 1 : 0;
    qint64 value = 0;
    for (; at < text.size() && text.at(at).isDigit(); ++at) {
        const int digit = text.at(at).digitValue();
        if (qMulOverflow(value, qint64(10), &value)
            || (negative ? qSubOverflow(value, qint64(digit), &value)
                         : qAddOverflow(value, qint64(digit), &value)))
            return { negative ? Whole::Below : Whole::Above, 0 };
    }
    return { Whole::Inside, value };
}

// Truncated toward zero; the cast is made only where the result is defined.
Whole truncated(double number)
{
    // NaN reads as Inside 0; infinities fall to the range checks. 3.9 gives 3, -3.9 gives -3, 1e19
    // gives Above.
    if (std::isnan(number))
        return {};
    // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit)
        return { Whole::Above, 0 };
    if (number < -limit)
        return { Whole::Below, 0 };
    return { Whole::Inside, qint64(number) };
}

Whole wholeNumber(const QJsonValue &value)
{
    if (value.isString())
        return leadingInteger(value.toString());
    if (value.isBool())
        return { Whole::Inside, value.toBool() ? 1 : 0 };
    return truncated(value.toDouble());
}

} // namespace

qint64 VELObject::integer(QStringView key) const
{
    const Whole whole = wholeNumber(m_dictionary.value(key));
    // Out of range gives 0 rather than the nearest limit.
    return whole.range == Whole::Inside ? whole.value : 0;
}

// Clamped instead: "-5" gives 0 and a number past the 64-bit range gives kMaxCount.
qint64 VELObject::count(QStringView key) const
{
    const Whole whole = wholeNumber(m_dictionary.value(key));
    switch (whole.range) {
    case Whole::Below: return 0;
    case Whole::Above: return kMaxCount;
    case Whole::Inside: break;
    }
    return std::clamp<qint64>(whole.value, 0, kMaxCount);
}

float VELObject::real(QStringView key) const
{
    const QJsonValue value = m_dictionary.value(key);
    // QString::toFloat yields 0 on any trailing text, so "12abc" reads as 0 here though integer()
    // reads it as 12.
    if (value.isString())
        return value.toString().trimmed().toFloat();
    return float(value.toDouble());
}

// Strings are never true, not even "true" or "1".
bool VELObject::boolean(QStringView key) const
{
    const QJsonValue value = m_dictionary.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    return false;
}

QDateTime VELObject::time(QStringView key) const
{
    const QJsonValue value = m_dictionary.value(key);
    return value.isString() ? dateOfString(value.toString()) : QDateTime();
}

// Separators at indices 4, 7, 10, 13 and 16 each move to the next of six fields, and digits build
// up the current one, giving a four-digit year and two-digit month, day, hour, minute and second.
// Any other length, such as one with fractional seconds or a zone suffix, is refused.
QDateTime VELObject::dateOfString(const QString &text)
{
    // The service's form, read by hand: Qt's parser goes through the C library's local time,
    // which reads the zone file on every call, and a list reads two times a row.
    constexpr qsizetype kLength = 19; // "yyyy-MM-dd HH:mm:ss"
    if (text.size() != kLength)
        return QDateTime();
    int fields[6] = {};
    int field = 0;
    for (qsizetype i = 0; i < kLength; ++i) {
        const QChar c = text.at(i);
        const char separator = i == 4 || i == 7 ? '-'
                : i == 10                       ? ' '
                : i == 13 || i == 16            ? ':'
                                                : 0;
        if (separator) {
            if (c != QLatin1Char(separator))
                return QDateTime();
            ++field;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            fields[field] = fields[field] * 10 + (c.unicode() - '0');
        } else {
            return QDateTime();
        }
    }
    // QDate and QTime validity rejects values such as month 13, day 31 of a 30-day month, year 0
    // or hour 24.
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Clock::timeZone());
}

// setTimeZone keeps the parsed wall-clock time and only reinterprets it in Clock's zone.
QDateTime VELObject::dateOfString(const QString &text, const QString &format)
{
    QDateTime parsed = QDateTime::fromString(text, format);
    if (!parsed.isValid())
        return QDateTime();
    parsed.setTimeZone(Clock::timeZone());
    return parsed;
}

// Relative to Clock::now, to the millisecond: 3600 gives an hour later, and a value that is not a
// number reads as 0, giving now.
QDateTime VELObject::dateFromExpiresin(const QVariant &seconds)
{
    return Clock::now().addMSecs(qint64(seconds.toDouble() * 1000));
}

QDateTime VELObject::dateFromExpiresTimestamp(const QVariant &seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds.toDouble() * 1000), Qt::UTC);
}

// The inverse of dateFromExpiresTimestamp: 1500 milliseconds give 1.5.
double VELObject::expiresTimestamp(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}
