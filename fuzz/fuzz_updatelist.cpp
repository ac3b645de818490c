// The update list and its signature as the network delivers them, and version numbers.

#include "fuzzinput.h"

#include "update/updatelist.h"
#include "update/updatesignature.h"
#include "update/updateversion.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Reduces a comparison result to -1, 0 or 1, so that results such as 3 and -1 still count as
// opposite.
int sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // Up to 120 bytes become the signature, and the rest is the list. The signature bytes serve
    // again below as a key and as the second version number.
    const QByteArray signature = in.chunk(120);
    const QByteArray list = in.rest();

    const TUpdateInfo info = UpdateList::ParseUpdateList(list);
    // A hash is either absent or exactly 32 bytes long; a parser that lets another length through
    // fails here.
    for (const TFileInfo &f : info.FileList)
        if (!f.FileSHA256.isEmpty() && f.FileSHA256.size() != 32)
            abort();
    UpdateSignature::verify(list, signature, QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
    UpdateSignature::decodePublicKey(QString::fromLatin1(signature));

    const UpdateVersion::Version a = UpdateVersion::ParseVersion(info.Version);
    const UpdateVersion::Version b = UpdateVersion::ParseVersion(QString::fromUtf8(signature));
    if (sign(UpdateVersion::CompareVersion(a, b)) != -sign(UpdateVersion::CompareVersion(b, a))
        || UpdateVersion::CompareVersion(a, a) != 0) {
        fprintf(stderr, "version order is not antisymmetric\n");
        abort();
    }
    return 0;
}
