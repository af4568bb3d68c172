#pragma once
// Sealing an archive for the support centre: the finished zip is enclosed, as it is, in a
// CMS EnvelopedData (RFC 5652) for one recipient certificate. A random AES-256 key
// encrypts the zip in CBC mode; the recipient's RSA key encrypts that key (OAEP with
// SHA-256 where the platform's cryptography has it, else PKCS #1 v1.5). Only the holder
// of the certificate's private key can open the result; `openssl cms -decrypt -inform
// DER` gives back the very zip.
//
// The certificate is read through CryptoAPI and the encryption is CNG's; the DER around
// the ciphertext is built here as plain bytes with lengths computed in advance (the size
// of the ciphertext follows from the zip's), so a file of any size streams through a
// fixed buffer.
#include <cstdint>
#include <string>

// Configuration key (section "CONFIGURATION") naming the certificate file, PEM or DER; a
// relative path is taken from the host's working folder. Empty or missing: no sealing.
extern const char kSupportCertificateKey[];  // "Support Certificate"
// The sealed file is the archive's name followed by this.
extern const char kSealedSuffix[];  // ".p7m"

// What the run needs to know of the support centre's certificate.
struct SupportCertificate {
    std::string subject;        // the subject's name, as the platform writes it
    std::string notAfter;       // "YYYY-MM-DD HH:MM:SS" UTC
    unsigned keyBits = 0;       // RSA modulus size; 0 when the key is not RSA
    std::string keyAlgorithm;   // object identifier of the public key's algorithm
    std::string issuerDer;      // the issuer Name, DER as it stands in the certificate
    std::string serialDer;      // content octets of the serial number INTEGER (big-endian)
    std::string certificateDer; // the whole certificate
    bool expired = false;
};

// Reads and checks the certificate file. False, with `error` a sentence naming the file,
// when it cannot be read, is no X.509 certificate (PEM or DER), has expired, or holds no
// RSA key; `info` is filled as far as it could be read (so a check can show it).
bool LoadSupportCertificate(const std::string& path, SupportCertificate& info, std::string& error);

// ----- the format (plain bytes, no platform calls) -----

enum class KeyTransport { RsaOaepSha256, RsaPkcs1 };

// Size of the AES-CBC ciphertext of `plainSize` bytes with PKCS #7 padding (always 1 to 16
// bytes of padding).
uint64_t CbcCiphertextSize(uint64_t plainSize);
// Every byte of the EnvelopedData that precedes the ciphertext; the ciphertext of
// `plainSize` bytes follows it to the end of the file, nothing after it.
std::string EnvelopeHeader(const std::string& issuerDer, const std::string& serialDer, KeyTransport transport,
                           const std::string& encryptedKey, const std::string& iv, uint64_t plainSize);
// The final 1 to 16 padding bytes of PKCS #7 for `tail` (the last, partial block).
std::string PadLastBlock(const std::string& tail);

// Measured by SealFile, for the benchmark.
struct SealFigures {
    uint64_t plainBytes = 0;
    uint64_t sealedBytes = 0;
    KeyTransport transport = KeyTransport::RsaOaepSha256;
    long oaepStatus = 0;  // the platform's answer to OAEP when it fell back to PKCS #1 v1.5
};

// Seals `source` into `target` (created or replaced) for `certificate`. False, with
// `error` saying why, when anything fails; a partial target is removed.
bool SealFile(const std::string& source, const std::string& target, const SupportCertificate& certificate,
              std::string& error, SealFigures* figures = nullptr);
