#pragma once

#include <QString>

// Joins a relative path that may come from outside (a server's identifier, a caller's name) under
// a base directory, and refuses it when it would lead anywhere but below that directory: through
// "..", or through a link on the way that points elsewhere.
class ConfinedPath
{
public:
    // Whether a link in the last place of the path is followed (to read or write what it points
    // at) or taken as it is (to remove the link itself).
    enum LastLink { FollowLastLink, KeepLastLink };

    // The absolute path, or a null string when it is not strictly below the base.
    static QString resolve(const QString &base, const QString &relative,
                           LastLink last = FollowLastLink);
};
