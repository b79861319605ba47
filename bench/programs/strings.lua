local s = ""
for line = 1, 1000 do
  local chunk = ""
  for i = 1, 1000 do chunk = chunk .. "x" end
  s = s .. chunk
end
print(#s)
