#pragma once

#include <QByteArray>
#include <QString>

// Text as an XML 1.0 document can hold it: UTF-8 without the characters XML has no place for
// (control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF, lone
// surrogates). Written as they are, one such character makes the whole document unreadable.
namespace XmlText {

QByteArray characters(const QString &text);

} // namespace XmlText
