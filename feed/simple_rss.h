/// @file
/// The feed library's whole public API (kestrel_feed). The libcurl HTTP client is a library
/// of its own, kestrel_feed_curl: include feed/http/curl_http_client.h for it.
#pragma once

#include "feed/feed_component.h"
#include "feed/feed_formats.h"
#include "feed/http/http_client.h"
#include "feed/model/channel.h"
#include "feed/model/channel_image.h"
#include "feed/model/date_time.h"
#include "feed/model/errors.h"
#include "feed/model/feed_extras.h"
#include "feed/model/item.h"
#include "feed/model/itunes.h"
#include "feed/model/languages.h"
#include "feed/model/podcast.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/model/uri.h"
#include "feed/read/reader_helpers.h"
#include "feed/version.h"
#include "feed/xml/namespaces.h"
#include "feed/xml/xml_document.h"

/// @namespace simplerss
/// The feed library: the feed component TSimpleRSS (feed_component.h) with its model of a
/// channel (channel.h, channel_image.h) and items (item.h, item_parts.h, itunes.h, podcast.h),
/// dates (date_time.h), languages (languages.h), the format table and its reader/writer classes
/// (feed_formats.h), the XML document layer (xml_document.h), the HTTP client interface
/// (http_client.h) with its libcurl implementation (curl_http_client.h, a library of its own),
/// the text helpers (text.h) and the errors (errors.h, every one an ESimpleRSSError).
