// The support centre's certificate and the sealed archive (see Seal.h for the format).
#include "Seal.h"

#include "Stages.h"
#include "Definitions.h"
#include "CryptoHandles.h"
#include "Text.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Looked up in the CONFIGURATION section by PlanFromConfiguration; the value is the certificate
// file's path.
const char kSupportCertificateKey[] = "Support Certificate";
// Appended to the archive's path and its server name, so "X.zip" is sealed as "X.zip.p7m".
const char kSealedSuffix[] = ".p7m";

namespace {

// ----- DER -----

std::string DerLength(uint64_t length)
{
    // DER short form for lengths below 128 (0x7F stays one byte); otherwise the long form, 0x80
    // plus the byte count, then the length big-endian: 300 gives 0x82 0x01 0x2C.
    if (length < 0x80)
        return std::string(1, static_cast<char>(length));
    std::string bytes;
    for (; length != 0; length >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(length & 0xFF));
    // A uint64_t needs at most 8 length bytes, so the count byte is at most 0x88.
    return static_cast<char>(0x80 | bytes.size()) + bytes;
}

std::string DerHeader(unsigned char tag, uint64_t length)
{
    // A header alone lets a caller announce content, such as the ciphertext, that is written
    // afterwards.
    return static_cast<char>(tag) + DerLength(length);
}

std::string Der(unsigned char tag, const std::string& content)
{
    return DerHeader(tag, content.size()) + content;
}

// Standard DER tags; kContext0 is the constructed [0] used for the EXPLICIT wrapper and OAEP hash,
// kImplicitPrimitive0 the primitive [0] that carries the encrypted content.
const unsigned char kSequence = 0x30, kSet = 0x31, kInteger = 0x02, kOctetString = 0x04, kNull = 0x05,
                    kOid = 0x06, kContext0 = 0xA0, kContext1 = 0xA1, kImplicitPrimitive0 = 0x80;

// An object identifier from its dotted form.
std::string Oid(const char* dotted)
{
    std::vector<uint64_t> arcs;
    // Each arc is read with strtoull and a following dot is skipped; at least two arcs are needed,
    // since arcs[1] is used below, and all constants here have more.
    for (const char* p = dotted; *p != '\0';) {
        char* end = nullptr;
        arcs.push_back(std::strtoull(p, &end, 10));
        p = *end == '.' ? end + 1 : end;
    }
    // The first two arcs share one number; each number is base 128, high bit = more.
    arcs[1] += arcs[0] * 40;
    std::string content;
    // Starts at 1 because arc 0 was folded into arc 1: "1.2.840..." gives 42 = 0x2A, then 840 =
    // 6*128+72 gives 0x86 0x48.
    for (size_t i = 1; i < arcs.size(); ++i) {
        uint64_t arc = arcs[i];
        // The last base-128 digit has its high bit clear; each earlier digit, inserted in front,
        // has it set.
        std::string base128(1, static_cast<char>(arc & 0x7F));
        for (arc >>= 7; arc != 0; arc >>= 7)
            base128.insert(base128.begin(), static_cast<char>(0x80 | (arc & 0x7F)));
        content += base128;
    }
    return Der(kOid, content);
}

// Object identifiers of the standard types used: PKCS #7 data and enveloped data, AES-256-CBC, RSA
// encryption, RSAES-OAEP, MGF1 and SHA-256.
const char kOidData[] = "1.2.840.113549.1.7.1";
const char kOidEnvelopedData[] = "1.2.840.113549.1.7.3";
const char kOidAes256Cbc[] = "2.16.840.1.101.3.4.1.42";
const char kOidRsaEncryption[] = "1.2.840.113549.1.1.1";
const char kOidRsaOaep[] = "1.2.840.113549.1.1.7";
const char kOidMgf1[] = "1.2.840.113549.1.1.8";
const char kOidSha256[] = "2.16.840.1.101.3.4.2.1";

std::string KeyEncryptionAlgorithm(KeyTransport transport)
{
    // PKCS #1 v1.5 names rsaEncryption with NULL parameters.
    if (transport == KeyTransport::RsaPkcs1)
        return Der(kSequence, Oid(kOidRsaEncryption) + Der(kNull, ""));
    // RSAES-OAEP-params with SHA-256 for the hash and for MGF1 (RFC 4055).
    const std::string sha256 = Der(kSequence, Oid(kOidSha256) + Der(kNull, ""));
    // [0] is the hash and [1] MGF1 over SHA-256; the label is left out, meaning the empty default,
    // which matches the null label EncryptContentKey gives the platform.
    const std::string params =
        Der(kSequence, Der(kContext0, sha256) + Der(kContext1, Der(kSequence, Oid(kOidMgf1) + sha256)));
    return Der(kSequence, Oid(kOidRsaOaep) + params);
}

}  // namespace

uint64_t CbcCiphertextSize(uint64_t plainSize)
{
    // Padding always adds 1 to 16 bytes: 0 gives 16, 20 gives 32, 32 gives 48.
    return (plainSize / 16 + 1) * 16;
}

std::string PadLastBlock(const std::string& tail)
{
    // Each padding byte holds the pad count: a 5-byte tail gets 11 bytes of 0x0B, an empty tail a
    // full block of 0x10; SealFile passes tails under 16 bytes, so it always gets exactly 16 back.
    const size_t pad = 16 - tail.size() % 16;
    return tail + std::string(pad, static_cast<char>(pad));
}

std::string EnvelopeHeader(const std::string& issuerDer, const std::string& serialDer, KeyTransport transport,
                           const std::string& encryptedKey, const std::string& iv, uint64_t plainSize)
{
    // INTEGER 0, used as the version of both the recipient and the EnvelopedData.
    const std::string version0 = Der(kInteger, std::string(1, '\0'));
    // KeyTransRecipientInfo, version 0: the recipient named by issuer and serial number.
    const std::string recipient =
        Der(kSequence, version0 + Der(kSequence, issuerDer + Der(kInteger, serialDer)) +
                           KeyEncryptionAlgorithm(transport) + Der(kOctetString, encryptedKey));
    // The ciphertext length follows from plainSize alone, so every enclosing length can be written
    // before any ciphertext exists; each level below is its own header bytes plus cipherSize.
    const uint64_t cipherSize = CbcCiphertextSize(plainSize);
    // EncryptedContentInfo up to its content: type data, AES-256-CBC with the IV as OCTET STRING
    // parameter, then only the header of the implicit [0] content.
    const std::string contentStart = Oid(kOidData) + Der(kSequence, Oid(kOidAes256Cbc) + Der(kOctetString, iv)) +
                                     DerHeader(kImplicitPrimitive0, cipherSize);
    const uint64_t contentInfoSize = contentStart.size() + cipherSize;
    // EnvelopedData: version 0, a SET of the single recipient, then the EncryptedContentInfo
    // SEQUENCE header.
    const std::string envelopedStart = version0 + Der(kSet, recipient) + DerHeader(kSequence, contentInfoSize) +
                                       contentStart;
    const uint64_t envelopedSize = envelopedStart.size() + cipherSize;
    const std::string explicitStart = DerHeader(kSequence, envelopedSize) + envelopedStart;
    const uint64_t explicitSize = explicitStart.size() + cipherSize;
    // ContentInfo: envelopedData type, then the [0] EXPLICIT wrapper holding the EnvelopedData
    // SEQUENCE.
    const std::string outerStart = Oid(kOidEnvelopedData) + DerHeader(kContext0, explicitSize) + explicitStart;
    // These bytes followed by exactly cipherSize ciphertext bytes form one complete ContentInfo;
    // SealFile checks that total at the end.
    return DerHeader(kSequence, outerStart.size() + cipherSize) + outerStart;
}

// ----- the platform's side: CryptoAPI for the certificate, CNG for the encryption -----

namespace {

// The reader asks for one byte more than this, so a file that fills the buffer is known to be too
// large.
const DWORD kCertificateLimit = 1 << 20;  // far above any certificate; a larger file is not one
// A multiple of 16, so a full chunk is whole AES blocks.
const DWORD kSealChunk = 1 << 20;         // plaintext per encryption call, a multiple of 16

std::string Quoted(const std::string& path)
{
    return "Support certificate '" + path + "'";
}

std::string HexStatus(long status)
{
    char text[16];
    // The status as eight hex digits, e.g. -1 becomes "0xFFFFFFFF".
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

bool ReadSmallFile(const std::string& path, std::string& bytes, DWORD& error)
{
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    // One ReadFile of up to limit+1 bytes; the buffer is then cut to what was read.
    bytes.assign(kCertificateLimit + 1, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), &bytes[0], kCertificateLimit + 1, &got, nullptr)) {
        error = GetLastError();
        return false;
    }
    bytes.resize(got);
    error = 0;
    return true;
}

// The DER of a PEM text's first certificate, or the bytes as they are when not PEM.
std::string CertificateBytes(const std::string& bytes)
{
    // Only a text holding "-----BEGIN" is taken as PEM; other bytes are handed on as DER
    // unchanged.
    if (bytes.find("-----BEGIN") == std::string::npos)
        return bytes;
    DWORD size = 0;
    // First call asks only for the decoded size; a failure or zero size gives an empty result,
    // which the caller reports as not a certificate.
    if (!CryptStringToBinaryA(bytes.c_str(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr) ||
        size == 0)
        return std::string();
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(bytes.c_str(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(&der[0]), &size, nullptr, nullptr))
        return std::string();
    // The second call sets size to the bytes actually decoded.
    der.resize(size);
    return der;
}

std::string UtcText(const FILETIME& time)
{
    SYSTEMTIME t = {};
    FileTimeToSystemTime(&time, &t);
    char text[32];
    // Certificate times are UTC, printed as year-month-day hours:minutes:seconds.
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return text;
}

CertificateHandle OpenCertificate(const std::string& der)
{
    // Parses the DER; an empty handle means the bytes are no certificate, which callers test.
    return CertificateHandle(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                          reinterpret_cast<const BYTE*>(der.data()),
                                                          static_cast<DWORD>(der.size())));
}

bool WriteAll(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    // A short write counts as a failure as well.
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

std::string WriteFailure(const std::string& target)
{
    // Read first thing, so callers must call this straight after the failed call.
    const DWORD error = GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        return "disk full: cannot write " + target;
    return "cannot write " + target + " (error " + std::to_string(error) + ")";
}

// The content key encrypted for the recipient: OAEP with SHA-256 where the platform does
// it, else PKCS #1 v1.5 (`transport` says which, `oaepStatus` why OAEP was not used).
bool EncryptContentKey(const SupportCertificate& certificate, const std::string& contentKey,
                       std::string& encrypted, KeyTransport& transport, long& oaepStatus, std::string& error)
{
    // SupportCertificate keeps only the DER, so the certificate is parsed again to reach its
    // public key.
    CertificateHandle context = OpenCertificate(certificate.certificateDer);
    BCRYPT_KEY_HANDLE imported = nullptr;
    if (!context || !CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, &context.get()->pCertInfo->SubjectPublicKeyInfo,
                                                 0, nullptr, &imported)) {
        error = "cannot use the public key of the support certificate (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    KeyHandle key(imported);
    // SHA-256 with no label, matching what KeyEncryptionAlgorithm writes into the header for OAEP.
    BCRYPT_OAEP_PADDING_INFO oaep = {BCRYPT_SHA256_ALGORITHM, nullptr, 0};
    const struct {
        KeyTransport transport;
        void* padding;
        ULONG flags;
    } ways[] = {{KeyTransport::RsaOaepSha256, &oaep, BCRYPT_PAD_OAEP},
                {KeyTransport::RsaPkcs1, nullptr, BCRYPT_PAD_PKCS1}};
    NTSTATUS status = 0;
    // OAEP is tried first; PKCS #1 v1.5 only when OAEP fails, and the first success decides the
    // transport written into the header.
    for (const auto& way : ways) {
        // A fresh copy of the key for each attempt, since the call takes a non-const buffer.
        std::string input = contentKey;
        ULONG size = 0;
        // With no output buffer the call only reports the size needed.
        status = BCryptEncrypt(key.get(), reinterpret_cast<UCHAR*>(&input[0]), static_cast<ULONG>(input.size()),
                               way.padding, nullptr, 0, nullptr, 0, &size, way.flags);
        if (!BCRYPT_SUCCESS(status) || size == 0) {
            // Only an OAEP failure is recorded, so the log can say why the older padding was used.
            if (way.transport == KeyTransport::RsaOaepSha256)
                oaepStatus = status;
            continue;
        }
        encrypted.assign(size, '\0');
        status = BCryptEncrypt(key.get(), reinterpret_cast<UCHAR*>(&input[0]), static_cast<ULONG>(input.size()),
                               way.padding, nullptr, 0, reinterpret_cast<UCHAR*>(&encrypted[0]), size, &size,
                               way.flags);
        if (BCRYPT_SUCCESS(status)) {
            encrypted.resize(size);
            transport = way.transport;
            return true;
        }
        if (way.transport == KeyTransport::RsaOaepSha256)
            oaepStatus = status;
    }
    // status here is from the last attempt made, the PKCS #1 one.
    error = "cannot encrypt the content key for the support certificate (status " + HexStatus(status) + ")";
    return false;
}

}  // namespace

bool LoadSupportCertificate(const std::string& path, SupportCertificate& info, std::string& error)
{
    // Reset so that a failed load leaves nothing from an earlier certificate.
    info = SupportCertificate();
    std::string bytes;
    DWORD readError = 0;
    if (!ReadSmallFile(path, bytes, readError)) {
        error = Quoted(path) + " cannot be read (error " + std::to_string(readError) + ").";
        return false;
    }
    // An over-limit file is treated like unparseable bytes and gets the same "not a certificate"
    // message.
    const std::string der = bytes.size() > kCertificateLimit ? std::string() : CertificateBytes(bytes);
    CertificateHandle context = der.empty() ? CertificateHandle() : OpenCertificate(der);
    if (!context) {
        error = Quoted(path) + " is not an X.509 certificate (PEM or DER).";
        return false;
    }
    // Subject, expiry, algorithm, issuer and serial are all filled in before the checks below, so
    // they are set even when the load fails.
    const CERT_INFO& cert = *context.get()->pCertInfo;
    info.certificateDer = der;
    char subject[1024] = "";
    CertNameToStrA(X509_ASN_ENCODING, const_cast<CERT_NAME_BLOB*>(&cert.Subject), CERT_X500_NAME_STR, subject,
                   sizeof subject);
    info.subject = subject;
    info.notAfter = UtcText(cert.NotAfter);
    const char* algorithm = cert.SubjectPublicKeyInfo.Algorithm.pszObjId;
    info.keyAlgorithm = algorithm ? algorithm : "";
    // The issuer is kept as its whole encoded Name and goes into the recipient unchanged.
    info.issuerDer.assign(reinterpret_cast<const char*>(cert.Issuer.pbData), cert.Issuer.cbData);
    // CryptoAPI keeps the serial number least significant byte first.
    info.serialDer.assign(reinterpret_cast<const char*>(cert.SerialNumber.pbData), cert.SerialNumber.cbData);
    // Reversed to the big-endian order DER wants: stored 0x34 0x12 becomes 0x12 0x34.
    info.serialDer.assign(info.serialDer.rbegin(), info.serialDer.rend());
    // A leading zero keeps the INTEGER positive when its top bit is set (0x80 0x01 becomes 0x00
    // 0x80 0x01); an empty serial becomes the single byte 0.
    if (info.serialDer.empty() || (static_cast<unsigned char>(info.serialDer[0]) & 0x80))
        info.serialDer.insert(info.serialDer.begin(), '\0');
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Expired means the current time is later than NotAfter.
    info.expired = CompareFileTime(&now, &cert.NotAfter) > 0;
    // Compared with the rsaEncryption OID text; any other key type is refused, as only RSA key
    // transport is written.
    if (info.keyAlgorithm != kOidRsaEncryption) {
        error = Quoted(path) + " holds no RSA key (key algorithm " + info.keyAlgorithm + ").";
        return false;
    }
    info.keyBits =
        CertGetPublicKeyLength(X509_ASN_ENCODING, const_cast<CERT_PUBLIC_KEY_INFO*>(&cert.SubjectPublicKeyInfo));
    if (info.expired) {
        error = Quoted(path) + " expired on " + info.notAfter + " UTC.";
        return false;
    }
    return true;
}

bool SealFile(const std::string& source, const std::string& target, const SupportCertificate& certificate,
              std::string& error, SealFigures* figures)
{
    FileHandle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!in || !GetFileSizeEx(in.get(), &size)) {
        error = "cannot read " + source + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }

    // A fresh content key and IV for every archive.
    unsigned char secret[48];
    // 48 random bytes: the first 32 are the AES-256 key, the last 16 the IV.
    NTSTATUS status = BCryptGenRandom(nullptr, secret, sizeof secret, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    BCRYPT_ALG_HANDLE opened = nullptr;
    // Each step runs only if the one before succeeded; the handle wrappers close whatever was
    // opened on every return.
    if (BCRYPT_SUCCESS(status))
        status = BCryptOpenAlgorithmProvider(&opened, BCRYPT_AES_ALGORITHM, nullptr, 0);
    AlgorithmHandle aes(opened);
    if (BCRYPT_SUCCESS(status))
        status = BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE,
                                   reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                                   sizeof BCRYPT_CHAIN_MODE_CBC, 0);
    BCRYPT_KEY_HANDLE generated = nullptr;
    if (BCRYPT_SUCCESS(status))
        status = BCryptGenerateSymmetricKey(aes.get(), &generated, nullptr, 0, secret, 32, 0);
    KeyHandle contentKey(generated);
    if (!BCRYPT_SUCCESS(status)) {
        // The secret is wiped before this early return too.
        SecureZeroMemory(secret, sizeof secret);
        error = "cannot set up AES-256-CBC (status " + HexStatus(status) + ")";
        return false;
    }
    std::string encryptedKey;
    KeyTransport transport = KeyTransport::RsaOaepSha256;
    // The IV is copied out before the key bytes are wiped; it is written into the header in the
    // clear.
    std::string iv(reinterpret_cast<const char*>(secret) + 32, 16);
    long oaepStatus = 0;
    const bool keyed = EncryptContentKey(certificate, std::string(reinterpret_cast<const char*>(secret), 32),
                                         encryptedKey, transport, oaepStatus, error);
    // Only the key part is wiped.
    SecureZeroMemory(secret, 32);
    if (!keyed)
        return false;

    // CREATE_ALWAYS replaces an earlier sealed file of the same name.
    FileHandle out(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!out) {
        error = WriteFailure(target);
        return false;
    }
    // Closes the target before deleting it, so no partial sealed file remains after a failure.
    auto failed = [&](const std::string& why) {
        error = why;
        out.reset();
        DeleteFileA(target.c_str());
        return false;
    };

    // The size at opening; the header commits to it, so the loop must read exactly this many
    // bytes.
    const uint64_t plainSize = static_cast<uint64_t>(size.QuadPart);
    const std::string header = EnvelopeHeader(certificate.issuerDer, certificate.serialDer, transport, encryptedKey,
                                              iv, plainSize);
    if (!WriteAll(out.get(), header.data(), static_cast<DWORD>(header.size())))
        return failed(WriteFailure(target));

    // Whole blocks as they come; the last partial block gets the padding. The IV of each
    // call is the last ciphertext block of the one before, so the chunks chain as one.
    std::vector<unsigned char> plain(kSealChunk + 16), cipher(kSealChunk + 16);
    // sealed counts every byte written, header included.
    uint64_t total = 0, sealed = header.size();
    size_t held = 0;  // plaintext bytes at the start of `plain` not yet encrypted
    for (bool end = false; !end;) {
        DWORD got = 0;
        // held is under 16 here, so held plus a chunk fits the buffer's extra 16 bytes.
        if (!ReadFile(in.get(), plain.data() + held, kSealChunk, &got, nullptr))
            return failed("cannot read " + source + " (error " + std::to_string(GetLastError()) + ")");
        total += got;
        held += got;
        // A successful read of zero bytes marks the end of the file.
        end = got == 0;
        // Only whole blocks are encrypted: a 40-byte file reads 40, encrypts 32 and keeps 8; the
        // next read gets 0, the 8 are padded to 16 and encrypted, 48 bytes in all, as
        // CbcCiphertextSize(40) gives.
        size_t now = held - held % 16;
        if (end) {
            const std::string last =
                PadLastBlock(std::string(reinterpret_cast<const char*>(plain.data()) + now, held - now));
            std::copy(last.begin(), last.end(), plain.begin() + now);
            now += last.size();
            // A file that grew or shrank after its size was taken would not match the lengths
            // already in the header.
            if (total != plainSize)
                return failed(source + " changed while it was sealed");
        }
        // A short read of under 16 bytes leaves no whole block, so nothing is encrypted this
        // round.
        if (now == 0)
            continue;
        ULONG done = 0;
        status = BCryptEncrypt(contentKey.get(), plain.data(), static_cast<ULONG>(now), nullptr,
                               reinterpret_cast<UCHAR*>(&iv[0]), 16, cipher.data(), static_cast<ULONG>(now), &done, 0);
        if (!BCRYPT_SUCCESS(status) || done != now)
            return failed("AES encryption failed (status " + HexStatus(status) + ")");
        // The last ciphertext block becomes the IV of the next call.
        iv.assign(reinterpret_cast<const char*>(cipher.data()) + now - 16, 16);
        if (!WriteAll(out.get(), cipher.data(), static_cast<DWORD>(now)))
            return failed(WriteFailure(target));
        sealed += now;
        // After the final round nothing is left over, so the move is needed only between rounds.
        if (!end) {
            // The bytes of a partial block wait for the next round.
            std::copy(plain.begin() + now, plain.begin() + held, plain.begin());
            held -= now;
        }
    }
    // Checks that what was written matches the lengths declared in the header.
    if (sealed != header.size() + CbcCiphertextSize(plainSize))
        return failed("sealed size does not match for " + target);
    // Flushed to disk before success is reported.
    if (!FlushFileBuffers(out.get()))
        return failed(WriteFailure(target));
    // figures is optional; the stage passes it to log the transport used.
    if (figures != nullptr) {
        figures->plainBytes = plainSize;
        figures->sealedBytes = sealed;
        figures->transport = transport;
        figures->oaepStatus = oaepStatus;
    }
    return true;
}

// ----- the run's stage -----

SealOutcome SealArchive(const TrovelRunPlan& plan, CTrovelDefinitions& definitions)
{
    // The plain archive is the file to send unless sealing replaces it below.
    SealOutcome outcome;
    outcome.file.path = plan.m_strZipPath;
    outcome.file.name = ArchiveName(plan);
    const std::string& path = plan.m_strSupportCertificate;
    // No certificate configured: the run goes on with the unsealed archive.
    if (path.empty()) {
        outcome.ok = true;
        return outcome;
    }

    SupportCertificate certificate;
    std::string why;
    if (!LoadSupportCertificate(path, certificate, why)) {
        // ok is not set to true, so the archive is not sent.
        outcome.failure = "The archive was not sent: " + why;
        return outcome;
    }
    // The sealed file lies beside the archive, with ".p7m" appended to its whole name.
    const std::string sealed = plan.m_strZipPath + kSealedSuffix;
    SealFigures figures;
    if (!SealFile(plan.m_strZipPath, sealed, certificate, why, &figures)) {
        outcome.failure = "The archive was not sent: it could not be sealed (" + why + ").";
        return outcome;
    }
    // The log names the key transport; for PKCS #1 v1.5 it adds the status OAEP failed with.
    definitions.WriteLog(std::string("Archive sealed for ") + certificate.subject + " (" +
                             (figures.transport == KeyTransport::RsaOaepSha256
                                  ? std::string("RSA-OAEP SHA-256")
                                  : "RSA PKCS #1 v1.5, the platform refused OAEP with status " +
                                        HexStatus(figures.oaepStatus)) +
                             ", AES-256-CBC): " + sealed,
                         false);
    outcome.ok = true;
    // The sealed file replaces the archive as what is sent, named for example "PC7_S.zip.p7m".
    outcome.file.path = sealed;
    outcome.file.name = ArchiveName(plan) + kSealedSuffix;
    outcome.file.sealed = true;
    return outcome;
}
