local sum = 0.0
for i = 1, 3000 do
  for j = 1, 1000 do
    sum = sum + i * 0.5 + j / 3.0
  end
end
print(string.format("%.0f", math.floor(sum + 0.5)))
