/*
 * Reads Weibo's JSON user records through typed accessors. SinaUser answers UserProtocol from
 * fields such as id, screen_name and following. SinaUserArray reads one page of followed accounts:
 * its users as SinaUser records, plus Weibo's previous, next and total cursors.
 */
#pragma once

#include "api/UserProtocol.h"

// A Weibo account the user follows.
class SinaUser : public VELObject, public UserProtocol
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(SinaUser)

    QString identifier() const override { return text(u"id"); }
    QString avatar() const override { return text(u"avatar_large"); }
    QString screenName() const override { return text(u"screen_name"); }
    QString desc() const override { return text(u"desc"); }
    bool isFollowing() const override { return boolean(u"following"); }
    QString alt() const { return text(u"url"); }
    QString name() const { return text(u"name"); }
};

using SinaUserPtr = std::shared_ptr<SinaUser>;

// One page of the accounts a Weibo user follows, with Weibo's cursors.
class SinaUserArray : public VELObject
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(SinaUserArray)

    QList<SinaUserPtr> objectArray() const { return records<SinaUser>(u"users"); }
    // Weibo's previous_cursor is exposed as start() and its next_cursor as next().
    qint64 start() const { return integer(u"previous_cursor"); }
    qint64 next() const { return integer(u"next_cursor"); }
    qint64 total() const { return integer(u"total_number"); }
};
