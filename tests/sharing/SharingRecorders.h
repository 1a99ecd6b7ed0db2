/*
 * Test delegates that count and keep what sharing requests and authorizations report, so tests can
 * assert how many callbacks arrived and which errors they carried. They only record; the one
 * exception is that the authorization recorder answers a cancel according to takesCancel.
 */
#pragma once

#include "sharing/SharingAuthorization.h"
#include "sharing/SharingRequest.h"

// What a request told its delegate.
struct RequestRecorder : SharingRequestDelegate
{
    int finished = 0;
    QList<VELError> failures;
    // Total callbacks of either kind, used to prove that a request reported exactly once or not at
    // all.
    int calls() const { return finished + int(failures.size()); }
    void sharingRequestDidFinish(SharingRequest *) override { ++finished; }
    void sharingRequestDidFailWithError(SharingRequest *, const VELError &error) override
    {
        failures << error;
    }
};

// What an authorization told its delegate; it takes a cancel unless told not to.
struct AuthorizationRecorder : SharingAuthorizationDelegate
{
    int finished = 0;
    int waiting = 0;
    bool takesCancel = true;
    int cancelled = 0;
    QList<std::optional<VELError>> failures;
    void authorizationWaitsForUserAuthorizing(SharingAuthorization *) override { ++waiting; }
    void authorizationDidFinish(SharingAuthorization *) override { ++finished; }
    void authorizationDidFailWithError(SharingAuthorization *,
                                       const std::optional<VELError> &error) override
    {
        failures << error;
    }
    bool authorizationDidCancel(SharingAuthorization *) override
    {
        cancelled += takesCancel ? 1 : 0;
        return takesCancel;
    }
};
