/*
 * Builds the HTML pages the host answers with for its own statuses. ReasonPhrase maps a code to
 * Beast's standard phrase, StatusPageHtml puts the escaped status line in the title and heading
 * before the caller's content, and SimplePage fills a response with such a page around one escaped
 * paragraph.
 */
#include "host/page/status_page.h"

#include <boost/beast/http/status.hpp>
#include <ostream>  // Beast's string_view needs the stream operators declared

#include "host/bridge/form.h"

namespace host::page {

std::string_view ReasonPhrase(int status) {
  namespace http = boost::beast::http;
  // Only three-digit codes reach the enum cast, so 42 or 1000 give "Unknown" at once.
  if (status < 100 || status > 999) return "Unknown";
  auto phrase = http::obsolete_reason(static_cast<http::status>(status));
  // Beast names a status it does not know "<unknown-status>".
  if (phrase.empty() || phrase.front() == '<') return "Unknown";
  return std::string_view(phrase.data(), phrase.size());
}

std::string StatusPageHtml(int status, std::string_view reason, std::string_view content_html) {
  std::string title = bridge::HtmlEscape(
      std::to_string(status) + " " + std::string(reason.empty() ? ReasonPhrase(status) : reason));
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                     "</title></head>\n<body>\n<h1>" + title + "</h1>\n";
  // Appended as given, so callers must escape any text in content_html.
  page += content_html;
  page += "</body></html>\n";
  return page;
}

void SimplePage(bridge::Response* response, int status, std::string_view text) {
  response->status = status;
  response->reason.clear();
  response->content_type = "text/html; charset=utf-8";
  std::string content;
  // Empty text leaves only the heading.
  if (!text.empty()) content = "<p>" + bridge::HtmlEscape(text) + "</p>\n";
  response->body = StatusPageHtml(status, "", content);
}

}  // namespace host::page
