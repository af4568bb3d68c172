/*
 * Decrypts a sealed archive with OpenSSL's CMS functions: it loads the PEM private key, parses the
 * DER input, checks that it is enveloped data, and streams the decrypted content into the output
 * file. Each OpenSSL object is held by a unique_ptr with its own free function, so every early
 * return releases what was opened. Failures are split into Refused, blamed on the archive, and
 * NotTried, blamed on the key or the store, with OpenSSL's error text added where there is one.
 */
#include "Sealed.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace inbox {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// Takes the oldest queued OpenSSL error, then clears the rest so a later call does not report a
// stale one.
std::string LastOpenSslError()
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "unknown error";
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof(buffer));
    return buffer;
}

}  // namespace

SealedOutcome OpenSealed(const std::string& sealedPath, const std::string& keyFile, const std::string& outPath,
                         std::string& reason)
{
    // Errors left over from earlier calls are dropped, so LastOpenSslError describes only this
    // call's failure.
    ERR_clear_error();
    if (keyFile.empty()) {
        reason = "a sealed archive and no private key to open it (--key FILE, or private-key.pem in the store)";
        return SealedOutcome::NotTried;
    }
    Bio keyBio(BIO_new_file(keyFile.c_str(), "rb"));
    std::unique_ptr<EVP_PKEY, KeyFree> key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr)
                                                  : nullptr);
    if (!key) {
        reason = "the private key " + keyFile + " cannot be read (" + LastOpenSslError() + ")";
        return SealedOutcome::NotTried;
    }
    Bio in(BIO_new_file(sealedPath.c_str(), "rb"));
    if (!in) {
        reason = "the store's copy of the sealed archive cannot be read";
        return SealedOutcome::NotTried;
    }
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(in.get(), nullptr));
    if (!cms) {
        reason = "not a sealed archive (no CMS structure: " + LastOpenSslError() + ")";
        return SealedOutcome::Refused;
    }
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped) {
        reason = "a CMS structure that is not enveloped data";
        return SealedOutcome::Refused;
    }
    Bio out(BIO_new_file(outPath.c_str(), "wb"));
    if (!out) {
        reason = "the store cannot be written";
        return SealedOutcome::NotTried;
    }
    // CMS_DEBUG_DECRYPT: a key that matches no recipient is an error here, not a random
    // key (this is no online oracle to protect).
    if (CMS_decrypt(cms.get(), key.get(), nullptr, nullptr, out.get(), CMS_BINARY | CMS_DEBUG_DECRYPT) != 1) {
        reason = "the sealed archive cannot be opened with this key (" + LastOpenSslError() + ")";
        // The output BIO is closed before the partial file is removed, so no half-decrypted
        // content stays in the store.
        out.reset();
        std::remove(outPath.c_str());
        return SealedOutcome::Refused;
    }
    if (BIO_flush(out.get()) != 1) {
        reason = "the store cannot be written";
        return SealedOutcome::NotTried;
    }
    return SealedOutcome::Opened;
}

}  // namespace inbox
