// The .frm reader: a base table's definition file to a TableDefinition.
//
// Format versions 6, 7, 9, 10 and 11 (byte 2 of the file) are read; 11 is
// what MariaDB writes for tables with expressions (generated columns, CHECK
// constraints, DEFAULT expressions, JSON columns). View .frm files are text
// files and are not read here.
#ifndef QUARRIMEND_DEFINITIONS_FRM_READER_H_
#define QUARRIMEND_DEFINITIONS_FRM_READER_H_

#include <string>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

// How far a read got before it ended.
struct FrmReadProgress {
  // The magic and version bytes were accepted; m_engineCode and m_frmVersion
  // are set.
  bool headerAccepted = false;
  // The form information was read; m_tableCharset, m_serverVersion,
  // m_createOptions and m_nullFlagsLead are set.
  bool tableValuesSet = false;
};

// Parses the image of a .frm file and appends its columns, values and keys to
// *def, setting the other members: the default-values record, expressions
// (generated columns, DEFAULT, CHECK), key prefixes and comments, the engine's
// name, row format and other table options, and the table comment. Parts of
// the file past the columns (the default record, the extra segment, the
// extra2 section) that are missing or cut short leave their members empty. Returns true when the definition was read;
// on failure *error says what and where, and *def holds what was set so far
// (never any column, value or key: those are appended only on success).
bool ParseFrm(ByteView file, const CollationTable& collations, TableDefinition* def,
              std::string* error, FrmReadProgress* progress = nullptr);

// Reads the .frm file at path into def (see ParseFrm). False, with the
// reason in *error, when the file cannot be opened or read.
bool ReadFrmFile(const std::string& path, const CollationTable& collations, TableDefinition* def,
                 std::string* error);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FRM_READER_H_
