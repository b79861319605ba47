-- The names are lower case, so plain equality finds what the others'
-- case-blind searches find.
local values = {}
for i = 0, 999999 do values[i + 1] = (i * 37) % 1000003 end
local total = 0
for _, v in ipairs(values) do total = total + v end
table.sort(values)
local names = {}
for i = 0, 1999 do names[#names + 1] = "name" .. i end
local found = 0
for i = 0, 1999, 3 do
  local needle = "name" .. i
  for j = 1, #names do
    if names[j] == needle then
      found = found + j - 1
      break
    end
  end
end
print(total .. " " .. values[1] .. " " .. values[#values] .. " " .. found)
