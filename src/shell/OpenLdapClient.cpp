/*
 * Checks a user's password by attempting an LDAP simple bind, over a new connection for each call.
 * simpleBind builds the URI from the settings, opens and configures a handle, upgrades the ldap
 * scheme with StartTLS and then binds. The library's result code is turned into an Outcome, and
 * error_ keeps the library's text for the Unreachable and Error outcomes.
 */
#include "shell/OpenLdapClient.h"

#include <ldap.h>
#include <sys/time.h>

namespace {

// Frees the handle on every path.
struct LdapHandle {
    LDAP* ld = nullptr;
    ~LdapHandle()
    {
        if (ld)
            ldap_unbind_ext_s(ld, nullptr, nullptr);
    }
};

QString ldapText(int code) { return QString::fromUtf8(ldap_err2string(code)); }

bool isUnreachable(int code)
{
    return code == LDAP_SERVER_DOWN || code == LDAP_TIMEOUT || code == LDAP_CONNECT_ERROR;
}

} // namespace

OpenLdapClient::OpenLdapClient(DirectorySettings settings) : settings_(std::move(settings)) {}

QString OpenLdapClient::uriFor(const QString& host) const
{
    QString uri = settings_.scheme + QStringLiteral("://") + host.trimmed();
    // A port of 0 or less is left out, so the scheme's default port applies; host " dc1 " with
    // port 636 ends the URI in "dc1:636".
    if (settings_.port > 0)
        uri += QLatin1Char(':') + QString::number(settings_.port);
    return uri;
}

DirectoryClient::Outcome OpenLdapClient::simpleBind(const QString& host, const QString& user,
                                                    const QString& password)
{
    // Emptied first, so errorText() never reports an earlier call; it stays empty on Success and
    // Failed.
    error_.clear();
    LdapHandle h;
    const QByteArray uri = uriFor(host).toUtf8();
    int rc = ldap_initialize(&h.ld, uri.constData());
    if (rc != LDAP_SUCCESS) {
        error_ = ldapText(rc);
        return Outcome::Error;
    }
    const int version = LDAP_VERSION3;
    ldap_set_option(h.ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Without this the library may follow a referral to another server by itself.
    ldap_set_option(h.ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    struct timeval timeout {};
    timeout.tv_sec = settings_.timeoutSeconds;
    ldap_set_option(h.ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(h.ld, LDAP_OPT_TIMEOUT, &timeout);

    if (settings_.scheme == QLatin1String("ldap")) {
        rc = ldap_start_tls_s(h.ld, nullptr, nullptr);
        if (rc != LDAP_SUCCESS) {
            if (!settings_.allowPlainBind) {
                error_ = ldapText(rc);
                return isUnreachable(rc) ? Outcome::Unreachable : Outcome::Error;
            }
            // A failed StartTLS leaves the session unusable; start over without it, as allowed.
            ldap_unbind_ext_s(h.ld, nullptr, nullptr);
            // Null keeps the destructor from unbinding the released handle again if the next step
            // fails.
            h.ld = nullptr;
            rc = ldap_initialize(&h.ld, uri.constData());
            if (rc != LDAP_SUCCESS) {
                error_ = ldapText(rc);
                return Outcome::Error;
            }
            // Options belong to the handle, so the new one needs them all again.
            ldap_set_option(h.ld, LDAP_OPT_PROTOCOL_VERSION, &version);
            ldap_set_option(h.ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
            ldap_set_option(h.ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
            ldap_set_option(h.ld, LDAP_OPT_TIMEOUT, &timeout);
        }
    }

    const QByteArray dn = user.toUtf8();
    QByteArray secret = password.toUtf8();
    struct berval cred {};
    cred.bv_val = secret.data();
    cred.bv_len = static_cast<ber_len_t>(secret.size());
    rc = ldap_sasl_bind_s(h.ld, dn.constData(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
    // Overwrites the local UTF-8 copy of the password as soon as the bind no longer needs it.
    secret.fill('\0');
    if (rc == LDAP_SUCCESS)
        return Outcome::Success;
    // A refused password is a normal answer, so it sets no error text.
    if (rc == LDAP_INVALID_CREDENTIALS)
        return Outcome::Failed;
    error_ = ldapText(rc);
    return isUnreachable(rc) ? Outcome::Unreachable : Outcome::Error;
}
