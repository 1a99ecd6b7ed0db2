#pragma once

// A network's parsed answer to a request.
class SharingRequestResponse
{
public:
    virtual ~SharingRequestResponse() = default;
};
