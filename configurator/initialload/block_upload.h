#ifndef TARV_CONFIGURATOR_INITIALLOAD_BLOCK_UPLOAD_H_
#define TARV_CONFIGURATOR_INITIALLOAD_BLOCK_UPLOAD_H_

#include <string>
#include <string_view>
#include <vector>

#include "configurator/initialload/block_fillers.h"
#include "configurator/initialload/load_session.h"
#include "configurator/initialload/load_settings.h"
#include "configurator/initialload/upload_outcome.h"
#include "platform/xml/document.h"

namespace tarv::configurator::initialload {

// The log texts of a block upload's filler and posts.
struct BlockMessages {
  // A failure of the filler: logged as `filler_error_logged` + its error, which
  // is `filler_prefix` + the message (+ the id in decimal when
  // `filler_error_shows_id`), or `filler_lost` when the connection dropped.
  std::string_view filler_error_logged;
  std::string_view filler_prefix;
  bool filler_error_shows_id = false;
  std::string_view filler_lost;
  // "El bloque " + the block's number + `block_accepted_tail`.
  std::string_view block_accepted_tail;
  // 200 without "OK": `rejected` (+ status + ", " when `rejected_shows_status`)
  // + reply + ".Json:" + the request body with an empty key.
  std::string_view rejected;
  bool rejected_shows_status = false;
  // Any other status: `not_delivered` + status + `not_delivered_join` + reply +
  // ".Json:" + the body.
  std::string_view not_delivered;
  std::string_view not_delivered_join;
};

// Everything in which the block uploads of customers, articles and kits differ.
struct BlockKind {
  std::string_view upload;     // the upload's name as the progress shows it
  std::string_view catalogue;  // as the run's closing line names it, and several of its rows
  std::string_view row;        // one of its rows, as the closing line names it
  std::string_view catalogo;   // NOM_TABLA of its resume row in QXTARV_ULT_REG
  // The resume point: ELEMENTO_ID of the resume row, no parameter.
  std::string_view resume_sql;
  // The highest id to send (first column; none or NULL is 0).
  std::string (*max_sql)(const LoadSettings& settings) = nullptr;
  // At most `num_reg` ids to send at or above the parameter `id_param`, ascending.
  std::string (*block_sql)(const LoadSettings& settings) = nullptr;
  // How many ids to send there are at or above `id_param` (first column): for the progress only.
  std::string (*count_sql)(const LoadSettings& settings) = nullptr;
  std::string_view id_param;  // also the id's column in the block query
  std::string_view empty_document;
  std::string_view metodo;
  // Reads what the block's fillers need, for all its ids at once; none for a
  // kind whose filler reads by itself.
  void (BlockFillers::*read_block)(const std::vector<int>& ids) = nullptr;
  // The filler: appends the item of one id to the block's document.
  void (BlockFillers::*fill)(int id, xml::Document& doc) = nullptr;
  BlockMessages messages;
  // After a complete pass: `total` + the number of rows filled.
  std::string_view total;
  // Any other failure: `general` + "\n" + the message (or `general_lost` when
  // the connection dropped), + ".Json:" + the last body built when
  // `general_shows_body`.
  std::string_view general;
  std::string_view general_lost;
  bool general_shows_body = false;
};

// Sends the catalogue of `kind` in blocks of the run's Num_Reg rows, in
// ascending id order from its resume point, which moves to the last id of
// every accepted block. Each block after the first begins with the last row
// of the block before, so that row goes out twice; with a block size of 1
// each block begins after it instead. The pass ends when it reaches the
// highest id, or when a block brings no row beyond the last id (the rows left
// have gone since the highest id was read); it then resets the resume point to
// 0 and logs its totals, closed by "El proceso término correctamente." when
// the platform accepted every block, else by "El proceso terminó con errores: "
// and how many blocks it did not accept. A stop request ends the upload before
// the next block or row, never amid a post. Catches its own failures; returns
// how the upload ended.
UploadOutcome BuscarBloques(const BlockKind& kind, LoadSession& session);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_BLOCK_UPLOAD_H_
