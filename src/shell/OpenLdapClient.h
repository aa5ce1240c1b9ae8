#pragma once
// The directory check over OpenLDAP: ldaps://, or ldap:// upgraded with StartTLS; a plain bind only
// when the settings allow it. Every network step waits at most the configured timeout.
#include "shell/DirectoryClient.h"

class OpenLdapClient : public DirectoryClient {
public:
    explicit OpenLdapClient(DirectorySettings settings);

    Outcome simpleBind(const QString& host, const QString& user, const QString& password) override;
    QString errorText() const override { return error_; }

    // The URI the client connects to for a host, as the settings say.
    QString uriFor(const QString& host) const;

private:
    DirectorySettings settings_;
    QString error_;
};
