#pragma once

namespace media {

// The result of a command: 0, or one of the media control interface's error numbers.
using MCIERROR = unsigned int;

constexpr MCIERROR MCIERR_BASE = 256;

// The error numbers the interpreter answers with, as the media control interface numbers them.
enum MciError : MCIERROR {
    MCIERR_NO_ERROR = 0,
    MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3, // 259
    MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5, // 261
    MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7, // 263: no such device is open
    MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11, // 267
    MCIERR_PARAM_OVERFLOW = MCIERR_BASE + 12, // 268: the reply did not fit its buffer
    MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17, // 273
    MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19, // 275
    MCIERR_INTERNAL = MCIERR_BASE + 21, // 277: the device itself cannot work (no sound font)
    MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25, // 281: no device type for the file's extension
    MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33, // 289: a device of that name is open already
    MCIERR_MISSING_DEVICE_NAME = MCIERR_BASE + 36, // 292
    MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37, // 293
    MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38, // 294
    MCIERR_INVALID_FILE = MCIERR_BASE + 40, // 296: the file is damaged or not what its name says
};

} // namespace media
