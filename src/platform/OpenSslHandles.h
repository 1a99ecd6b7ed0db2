#pragma once

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

// OpenSSL objects owned the C++ way: each handle frees its object with OpenSSL's own function.
namespace OpenSsl {

template<typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};

using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;

} // namespace OpenSsl
