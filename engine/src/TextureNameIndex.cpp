#include "TextureNameIndex.h"

#include <algorithm>

namespace irr
{
namespace video
{

io::path TextureNameIndex::normalize(const io::path& name)
{
	io::path normalized(name);
	normalized.replace('\\', '/');
	normalized.make_lower();
	return normalized;
}

ITexture* TextureNameIndex::find(const io::path& normalizedName)
{
	for (size_t i = 0; i < Recent.size(); ++i)
	{
		if (Recent[i].first == normalizedName)
		{
			std::rotate(Recent.begin(), Recent.begin() + i, Recent.begin() + i + 1);
			return Recent.front().second;
		}
	}
	std::map<io::path, ITexture*>::const_iterator entry = Names.find(normalizedName);
	if (entry == Names.end() || !entry->second)
		return 0;
	makeRecent(normalizedName, entry->second);
	return entry->second;
}

bool TextureNameIndex::hasEntry(const io::path& normalizedName) const
{
	return Names.find(normalizedName) != Names.end();
}

TextureNameIndex::EAddResult TextureNameIndex::add(const io::path& normalizedName, ITexture* texture)
{
	ITexture*& slot = Names[normalizedName];
	if (slot && slot != texture)
		return EAR_NAME_TAKEN;
	slot = texture;
	return EAR_ADDED;
}

void TextureNameIndex::forget(const ITexture* texture)
{
	for (std::map<io::path, ITexture*>::iterator entry = Names.begin(); entry != Names.end(); ++entry)
		if (entry->second == texture)
			entry->second = 0;
	Recent.erase(std::remove_if(Recent.begin(), Recent.end(),
		[texture](const std::pair<io::path, ITexture*>& entry) { return entry.second == texture; }),
		Recent.end());
}

void TextureNameIndex::clear()
{
	Names.clear();
	Recent.clear();
}

void TextureNameIndex::makeRecent(const io::path& normalizedName, ITexture* texture)
{
	if (Recent.size() >= RecentCapacity)
		Recent.pop_back();
	Recent.insert(Recent.begin(), std::make_pair(normalizedName, texture));
}

} // end namespace video
} // end namespace irr
