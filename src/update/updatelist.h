#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One file an update list names. The list says where it is and, since the list is
// signed, what exactly it must be: its size and SHA-256.
struct TFileInfo
{
    QString FileURL;
    QString FileName; // the file to replace: the running executable
    QString TempFile; // where the download is stored: FileName + ".~tmp"
    QString BackFile; // where the replaced file goes: FileName + ".~bak"
    qint64 FileSize = -1; // -1 when the list gives no usable size
    QByteArray FileSHA256; // 32 bytes, empty when the list gives no usable hash
};

struct TUpdateInfo
{
    QString Version;
    QString UpdateMsg;
    QList<TFileInfo> FileList;
    int FileIndex = -1; // the entry being downloaded, -1 before the first
};

// The update list, an XML document served as "Update.ini":
//   <Update>
//     <Version>9.5.0.1</Version>
//     <Message>what changed, several lines</Message>
//     <FileList>
//       <File>
//         <FileURL>https://…/korvand</FileURL>
//         <FileSize>123456</FileSize>
//         <FileSHA256>64 hex digits</FileSHA256>
//       </File>
//     </FileList>
//   </Update>
// The root's name is not looked at; other children are ignored; "File" matches in any
// letter case. A text that is not well-formed XML reads as an empty list.
namespace UpdateList {

TUpdateInfo ParseUpdateList(const QByteArray &bytes);

} // namespace UpdateList
