#pragma once

#include "UserProtocol.h"

// An account the user follows on the service's microblog, as the friend picker lists it: with
// the romanisation of its name for matching.
class BrioBriefUser : public VELObject, public UserProtocol
{
    Q_OBJECT

public:
    using VELObject::VELObject;
    VEL_RECORD_FACTORIES(BrioBriefUser)

    QString identifier() const override { return text(u"uid"); }
    QString avatar() const override { return text(u"avatar"); }
    QString screenName() const override { return text(u"username"); }
    QString desc() const override { return {}; }
    bool isFollowing() const override { return true; }
    QString pinyin() const { return text(u"pinyin"); }
};

using BrioBriefUserPtr = std::shared_ptr<BrioBriefUser>;
using BrioBriefUserArray = VELRecordArray<BrioBriefUser>;
