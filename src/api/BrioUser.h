/*
 * Reads one account record of the microblog's user list through the shared account protocol, so
 * the friend lists treat it like accounts from the other networks.
 */
#pragma once

#include "UserProtocol.h"

// An account of the service's microblog, as the users list shows it.
class BrioUser : public VELObject, public UserProtocol
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(BrioUser)

    QString identifier() const override { return text(u"id"); }
    QString avatar() const override { return text(u"small_avatar"); }
    QString screenName() const override { return text(u"screen_name"); }
    QString desc() const override { return text(u"description"); }
    // Unlike the brief record, which always reports following, this reads the record's own flag.
    bool isFollowing() const override { return boolean(u"following"); }
    QString alt() const { return text(u"url"); }
    QString name() const { return text(u"name"); }
};

using BrioUserPtr = std::shared_ptr<BrioUser>;
using BrioUserArray = VELRecordArray<BrioUser>;
