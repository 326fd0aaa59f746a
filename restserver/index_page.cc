#include "restserver/index_page.h"

namespace tarv::rest {
namespace {

// The pictures are files of the program's folder, served like any other web file, so the page asks
// no outside server for anything and the administrator may put pictures of their own in their
// place. The build ships a logo in three sizes and a banner.
constexpr const char* kLogoPath = "/img/logo_qorin";
constexpr const char* kBannerPath = "/img/banner_qorin.png";

std::string BuildPage() {
  const std::string logo = kLogoPath;
  const std::string lines[] = {
      "<html>",
      "<body style=\"background: linear-gradient(to right, #FFFFFF, #FFFFFF, #FFFFFF);\">",
      "<head><meta charset=\"UTF-8\"><title>API Tarv</title></head>",
      "<div align=\"right\">",
      "<img alt=\"Qorin\" style=\"width:9%;\" class=\"default\" src=\"" + logo +
          ".png\" srcset=\"" + logo + ".png 1x, " + logo + "@2x.png 2x, " + logo + "@3x.png 3x\">",
      "</div>",
      "<center style=\"margin-top:-4%; border: 0px\">",
      "<img alt=\"Qorin\" style=\"width:50%; border: 0px;\" class=\"default\" src=\"" +
          std::string(kBannerPath) + "\">",
      "</center>",
      "</body>",
      "<footer>V2.02.10</footer>",
      "</html>",
  };
  std::string page;
  for (const std::string& line : lines) {
    if (!page.empty()) page += "\r\n";
    page += line;
  }
  return page;
}

}  // namespace

const std::string& IndexPageText() {
  static const std::string page = BuildPage();
  return page;
}

}  // namespace tarv::rest
