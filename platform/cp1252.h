// Inside the layer: the program's bytes (Windows-1252) to and from the
// toolkit's text. The five bytes that Windows-1252 leaves undefined map to
// the C1 controls of the same number and back; characters outside it become "?".
#pragma once
#include <QString>
#include <string>

QString TextFromBytes(const char* bytes, int length = -1);
// The character of one byte, or 0 for the five undefined bytes.
char16_t CharOfByte(unsigned char byte);
std::string BytesFromText(const QString& text);
