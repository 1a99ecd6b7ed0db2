#include "CertificateChain.h"

#include "OpenSslHandles.h"

#include <QHostAddress>

#include <openssl/x509v3.h>

namespace {

using OpenSsl::Deleter;
using OpenSsl::StorePtr;
using OpenSsl::X509Ptr;
using ContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

void freeStack(STACK_OF(X509) * stack)
{
    sk_X509_pop_free(stack, X509_free);
}
using StackPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeStack>>;

X509Ptr toX509(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Ptr(der.isEmpty() ? nullptr : d2i_X509(nullptr, &bytes, der.size()));
}

} // namespace

bool CertificateChain::verify(const QList<QSslCertificate> &chain,
                              const QList<QSslCertificate> &authorities, const QString &host,
                              const QDateTime &at)
{
    if (chain.isEmpty() || authorities.isEmpty() || host.isEmpty() || !at.isValid())
        return false;
    StorePtr store(X509_STORE_new());
    StackPtr intermediates(sk_X509_new_null());
    X509Ptr leaf = toX509(chain.first());
    if (!store || !intermediates || !leaf)
        return false;
    for (const QSslCertificate &authority : authorities) {
        X509Ptr trusted = toX509(authority);
        if (!trusted || X509_STORE_add_cert(store.get(), trusted.get()) != 1)
            return false;
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509Ptr helper = toX509(chain.at(i));
        if (!helper || sk_X509_push(intermediates.get(), helper.get()) <= 0)
            return false;
        helper.release(); // the stack owns it now
    }
    ContextPtr context(X509_STORE_CTX_new());
    if (!context
        || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM *parameters = X509_STORE_CTX_get0_param(context.get());
    // A configured authority is trusted as it is, also when it is not a self-signed root.
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    // Every certificate on the way must be fit to vouch for a server (a client's is not).
    if (X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER) != 1)
        return false;
    X509_VERIFY_PARAM_set_time(parameters, time_t(at.toSecsSinceEpoch()));
    // Only the subject's alternative names count, and a wildcard only as a whole label.
    X509_VERIFY_PARAM_set_hostflags(
            parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    const QByteArray name = host.toUtf8();
    const int named = QHostAddress(host).isNull()
            ? X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size()))
            : X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData());
    return named == 1 && X509_verify_cert(context.get()) == 1;
}
